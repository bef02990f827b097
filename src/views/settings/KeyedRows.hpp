#pragma once

// The rows of a list in a box layout, one widget per id, kept in the list's order. Reconciling with a
// new list updates the rows that stay, creates rows for new ids, deletes rows whose ids are gone and
// moves the rest into place; it never clears and rebuilds, so a field being typed in keeps its focus
// and cursor. Ids that occur more than once (a damaged import) get one row per occurrence.

#include <QBoxLayout>
#include <QWidget>

#include <cstddef>
#include <utility>
#include <vector>

namespace quillmar {

template <class Id, class Row = QWidget>
class KeyedRows {
public:
    // The rows take the layout's places from `first` on; widgets before them are not touched.
    explicit KeyedRows(QBoxLayout& layout, int first = 0) : layout_(layout), first_(first) {}
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;

    // `idOf(item)` gives an item's id, `make(item)` a new row for it (without parent), and
    // `update(row, item)` brings a row, new or kept, up to date.
    template <class Item, class IdOf, class Make, class Update>
    void reconcile(const std::vector<Item>& items, IdOf idOf, Make make, Update update) {
        std::vector<bool> kept(rows_.size(), false);
        std::vector<std::pair<Id, Row*>> next;
        next.reserve(items.size());
        for (const Item& item : items) {
            Id id = idOf(item);
            Row* row = nullptr;
            for (std::size_t i = 0; i < rows_.size(); ++i) {
                if (!kept[i] && rows_[i].first == id) {
                    kept[i] = true;
                    row = rows_[i].second;
                    break;
                }
            }
            if (!row)
                row = make(item);
            update(*row, item);
            next.emplace_back(std::move(id), row);
        }
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (!kept[i]) {
                layout_.removeWidget(rows_[i].second);
                delete rows_[i].second;
            }
        }
        for (std::size_t k = 0; k < next.size(); ++k) {
            Row* row = next[k].second;
            const int place = first_ + static_cast<int>(k);
            if (layout_.indexOf(row) == place)
                continue;
            if (layout_.indexOf(row) >= 0)
                layout_.removeWidget(row);
            layout_.insertWidget(place, row);
        }
        rows_ = std::move(next);
    }

    // The first row with `id`, else null.
    Row* row(const Id& id) const {
        for (const auto& [rowId, row] : rows_)
            if (rowId == id)
                return row;
        return nullptr;
    }
    const std::vector<std::pair<Id, Row*>>& rows() const { return rows_; }

private:
    QBoxLayout& layout_;
    int first_;
    std::vector<std::pair<Id, Row*>> rows_;
};

} // namespace quillmar
