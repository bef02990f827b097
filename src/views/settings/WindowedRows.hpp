#pragma once

// The rows of a list of any length at the cost of the rows on screen: a column as tall as all rows
// together, in which rows are built only for the items inside the scroll area's view (and one more on
// each side), each placed at its item's position. Rows of one kind are of one height (the first bound
// to an item of that kind gives it); a list whose rows differ, say by a line shown only for some items,
// names each item's kind. A row that scrolls out of view is
// handed to an item that scrolls in. A row keeps its item while both stay in view, and a row with the
// keyboard focus keeps its item wherever it goes, so a field being typed in keeps its focus and cursor.
// Outside a scroll area every row is built. Ids that occur more than once (a damaged import) get one
// row per occurrence.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillmar {

template <class Id, class Row>
class WindowedRows final : public QWidget {
public:
    // `make()` gives a new row; `update(row, index)` binds a row, new or kept, to the item at `index`
    // and shows it as stored.
    // `kindOf(index)` gives the kind of the item at `index`, a small number; without it every item is of
    // kind 0.
    WindowedRows(std::function<Row*()> make, std::function<void(Row&, std::size_t)> update,
                 std::function<std::size_t(std::size_t)> kindOf = {})
        : make_(std::move(make)), update_(std::move(update)), kindOf_(std::move(kindOf)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The list's ids in order; rows in view are updated, and the column takes the list's height.
    void setItems(std::vector<Id> ids) {
        ids_ = std::move(ids);
        offsets_.assign(1, 0);
        offsets_.reserve(ids_.size() + 1);
        for (std::size_t i = 0; i < ids_.size(); ++i)
            offsets_.push_back(offsets_.back() + heightOf(i));
        place(true);
    }

    // The row showing the first occurrence of `id`, while one is built; else null.
    Row* row(const Id& id) const {
        for (const Bound& bound : bound_)
            if (bound.id == id)
                return bound.row;
        return nullptr;
    }
    // Rows built, in view or not; they never outnumber the rows that fit in view plus a few.
    std::size_t builtRows() const { return bound_.size() + spare_.size(); }

    QSize sizeHint() const override { return {widthHint_, offsets_.back()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        watchScrollArea();
        place(false);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place(false);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && area_ && watched == area_->viewport())
            place(false);
        return QWidget::eventFilter(watched, event);
    }

private:
    struct Bound {
        std::size_t index;
        Id id;
        Row* row;
    };

    void watchScrollArea() {
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                if (area == area_)
                    return;
                area_ = area;
                area->viewport()->installEventFilter(this);
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(false); });
                return;
            }
        }
    }

    // The part of the column that can be seen, in its own coordinates: all of it outside a scroll area.
    QRect seen() const {
        if (!area_)
            return rect();
        const QWidget* viewport = area_->viewport();
        return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(rect());
    }

    // Gives the items in view their rows. `changed`: the list changed, so every bound row is updated
    // (else only the rows newly bound).
    void place(bool changed) {
        const int height = offsets_.back();
        if (maximumHeight() != height || minimumHeight() != height) {
            setFixedHeight(height);
            updateGeometry();
        }
        // The rows of items that stay in view, or that hold the focus, keep their items.
        std::size_t first = 0, last = 0;
        const bool any = !ids_.empty() && isVisible() && !seen().isEmpty();
        if (any) {
            const QRect view = seen();
            const std::size_t top = indexAt(view.top());
            first = top == 0 ? 0 : top - 1;
            last = std::min(ids_.size() - 1, indexAt(view.bottom()) + 1);
        }
        std::unordered_multimap<Id, Row*> previous;
        for (const Bound& bound : bound_)
            previous.emplace(bound.id, bound.row);
        std::vector<Bound> next;
        std::vector<std::size_t> unbound;
        const auto take = [&](const Id& id) -> Row* {
            const auto found = previous.find(id);
            if (found == previous.end())
                return nullptr;
            Row* row = found->second;
            previous.erase(found);
            return row;
        };
        if (any) {
            for (std::size_t i = first; i <= last; ++i) {
                if (Row* row = take(ids_[i]))
                    next.push_back({i, ids_[i], row});
                else
                    unbound.push_back(i);
            }
        }
        // A focused row out of view stays with its item, where that item still is.
        for (auto it = previous.begin(); it != previous.end();) {
            Row* row = it->second;
            const bool focused =
                QApplication::focusWidget() && row->isAncestorOf(QApplication::focusWidget());
            const auto index = focused ? indexOf(it->first) : std::nullopt;
            if (index && (!any || *index < first || *index > last)) {
                next.push_back({*index, it->first, row});
                it = previous.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& entry : previous)
            spare_.push_back(entry.second);
        std::vector<bool> fresh(next.size(), changed);
        for (const std::size_t i : unbound) {
            Row* row = nullptr;
            if (!spare_.empty()) {
                row = spare_.back();
                spare_.pop_back();
            } else {
                row = make_();
                row->setParent(this);
            }
            next.push_back({i, ids_[i], row});
            fresh.push_back(true);
        }
        for (std::size_t k = 0; k < next.size(); ++k) {
            const Bound& bound = next[k];
            if (fresh[k])
                update_(*bound.row, bound.index);
            bound.row->setGeometry(0, offsets_[bound.index], width(),
                                   offsets_[bound.index + 1] - offsets_[bound.index]);
            bound.row->show();
        }
        for (Row* row : spare_)
            row->hide();
        bound_ = std::move(next);
    }

    std::optional<std::size_t> indexOf(const Id& id) const {
        const auto found = std::find(ids_.begin(), ids_.end(), id);
        return found == ids_.end() ? std::nullopt
                                   : std::optional(static_cast<std::size_t>(found - ids_.begin()));
    }

    // The item whose row holds the column's `y`.
    std::size_t indexAt(int y) const {
        const auto after = std::upper_bound(offsets_.begin(), offsets_.end(), y);
        const auto index =
            static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, after - offsets_.begin() - 1));
        return std::min(index, ids_.size() - 1);
    }

    // The height of the item's kind, measured on a spare row bound to it when the kind is new.
    int heightOf(std::size_t index) {
        const std::size_t kind = kindOf_ ? kindOf_(index) : 0;
        if (kind >= heights_.size())
            heights_.resize(kind + 1, 0);
        if (heights_[kind] == 0) {
            Row* row = make_();
            row->setParent(this);
            row->hide();
            update_(*row, index);
            heights_[kind] = std::max(1, row->sizeHint().height());
            widthHint_ = std::max(widthHint_, row->sizeHint().width());
            setMinimumWidth(std::max(minimumWidth(), row->minimumSizeHint().width()));
            spare_.push_back(row);
        }
        return heights_[kind];
    }

    std::function<Row*()> make_;
    std::function<void(Row&, std::size_t)> update_;
    std::function<std::size_t(std::size_t)> kindOf_;
    std::vector<Id> ids_;
    // Where each item's row begins in the column, and after the last, where the column ends.
    std::vector<int> offsets_{0};
    // Per kind, its rows' height once measured.
    std::vector<int> heights_;
    std::vector<Bound> bound_;
    std::vector<Row*> spare_;
    QPointer<QAbstractScrollArea> area_;
    int widthHint_ = 0;
};

} // namespace quillmar
