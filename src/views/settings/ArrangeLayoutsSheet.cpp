#include "views/settings/ArrangeLayoutsSheet.hpp"

#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"
#include "views/settings/SettingsForm.hpp"
#include "views/settings/SettingsStyle.hpp"

#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmar {

namespace {

constexpr int idRole = Qt::UserRole;

} // namespace

LayoutOrderList::LayoutOrderList(LayoutsMoved moved, QWidget* parent)
    : QListWidget(parent), moved_(std::move(moved)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Drags from elsewhere are turned away before they can drop.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDropIndicatorShown(true);
}

std::optional<UUID> LayoutOrderList::idOf(const QListWidgetItem& item) {
    return UUID::parse(item.data(idRole).toString().toStdString());
}

void LayoutOrderList::startDrag(Qt::DropActions) {
    // Qt's own drag would take the rows out of the list after a move; the stored order is shown
    // again instead, once the drop has been written.
    const QModelIndexList dragged = selectedIndexes();
    if (dragged.isEmpty())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(dragged));
    drag->exec(Qt::MoveAction);
}

void LayoutOrderList::dropEvent(QDropEvent* event) {
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    if (!dropAt(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

bool LayoutOrderList::dropAt(QPoint position) {
    std::vector<UUID> moving;
    for (const QListWidgetItem* item : selectedItems())
        if (const auto id = idOf(*item))
            moving.push_back(*id);
    if (moving.empty())
        return false;
    moved_(moving, rowAfter(position));
    return true;
}

std::optional<UUID> LayoutOrderList::rowAfter(QPoint position) const {
    // Over the upper half of a row the drop goes before it, over the lower half after it; rows
    // take no drops onto themselves, so the indicator shows the same.
    int row = indexAt(position).row();
    if (row < 0)
        return std::nullopt;
    if (position.y() >= visualRect(indexAt(position)).center().y())
        ++row;
    const QListWidgetItem* next = item(row);
    return next ? idOf(*next) : std::nullopt;
}

ArrangeLayoutsSheet::ArrangeLayoutsSheet(const Localizer& localizer, LayoutsMoved moved, QWidget* parent)
    : QDialog(parent) {
    const auto text = [&](std::string_view key) { return qtText(localizer.text(key)); };
    setWindowTitle(text("Arrange Layouts"));
    setFixedSize(340, 360);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    QLabel* title = plainLabel(text("Arrange Layouts"));
    applyTitleFont(*title, 1.0);
    column->addWidget(title);
    QLabel* caption =
        plainLabel(text("Drag layouts to change the order they appear in menus and in the picker."));
    applyFont(*caption, Font::caption);
    applySecondary(*caption);
    column->addWidget(caption);
    list_ = new LayoutOrderList(std::move(moved));
    list_->setMinimumHeight(220);
    list_->setAccessibleName(text("Arrange Layouts"));
    column->addWidget(list_, 1);
    done_ = button(text("Done"));
    done_->setDefault(true);
    column->addWidget(widgetRow({nullptr, done_}));
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
}

void ArrangeLayoutsSheet::setLayouts(const std::vector<CustomLayout>& layouts) {
    bool same = list_->count() == static_cast<int>(layouts.size());
    for (int row = 0; same && row < list_->count(); ++row) {
        const QListWidgetItem& shown = *list_->item(row);
        const CustomLayout& layout = layouts[static_cast<std::size_t>(row)];
        same = LayoutOrderList::idOf(shown) == layout.id && shown.text() == qtText(layout.name);
    }
    if (same)
        return;
    // The row the user holds stays selected across the new order.
    const QListWidgetItem* current = list_->currentItem();
    const std::optional<UUID> held = current ? LayoutOrderList::idOf(*current) : std::nullopt;
    const QIcon handle = symbolIcon("line.3.horizontal");
    list_->clear();
    for (const CustomLayout& layout : layouts) {
        auto* item = new QListWidgetItem(handle, qtText(layout.name), list_);
        item->setData(idRole, QString::fromStdString(layout.id.uuidString()));
        // Rows are dropped between, never onto.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        if (held == layout.id)
            list_->setCurrentItem(item);
    }
}

} // namespace quillmar
