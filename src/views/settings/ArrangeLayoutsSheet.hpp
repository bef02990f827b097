#pragma once

// The sheet for reordering the custom layouts: a title, a caption, the layouts by name in list order,
// which the user drags to a new place, and "Done". The sheet stores nothing itself: each drop hands the
// dragged layouts' ids and the id of the row they were dropped before to `moved`, and the page shows
// the stored order again through setLayouts().

#include "models/CustomLayout.hpp"
#include "models/Localizer.hpp"
#include "models/UUID.hpp"

#include <QDialog>
#include <QListWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace quillmar {

// The dragged rows' ids and the id of the row they go before; none: the end of the list.
using LayoutsMoved = std::function<void(const std::vector<UUID>& moving, const std::optional<UUID>& before)>;

// A list whose rows the user drags within it; a drop reports the move and leaves the rows as they are.
class LayoutOrderList final : public QListWidget {
public:
    explicit LayoutOrderList(LayoutsMoved moved, QWidget* parent = nullptr);

    // The row's layout id.
    static std::optional<UUID> idOf(const QListWidgetItem& item);
    // What a drop at `position` (in the viewport) does: reports the selected rows moving there.
    // False when no row is selected.
    bool dropAt(QPoint position);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The id of the row a drop at `position` goes before; none: the end.
    std::optional<UUID> rowAfter(QPoint position) const;

    LayoutsMoved moved_;
};

class ArrangeLayoutsSheet final : public QDialog {
public:
    ArrangeLayoutsSheet(const Localizer& localizer, LayoutsMoved moved, QWidget* parent);

    // Shows the layouts as stored, keeping the rows when neither names nor order changed.
    void setLayouts(const std::vector<CustomLayout>& layouts);

    LayoutOrderList& list() const { return *list_; }
    QPushButton& doneButton() const { return *done_; }

private:
    LayoutOrderList* list_;
    QPushButton* done_;
};

} // namespace quillmar
