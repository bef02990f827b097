/*
 * Builds the Window Groups section and keeps it in step with the coordinator. The constructor lays
 * out the fixed controls and registers what to watch; sync then has the presenter turn windows,
 * groups, selection and preferences into plain row values and reconciles the row widgets by id. A
 * click goes to the coordinator, and the next sync shows the outcome. Row callbacks hold ids
 * instead of records, because a row outlives the values it was made from.
 */
#include "views/settings/GroupsPage.hpp"

#include "views/QtText.hpp"
#include "views/settings/NameEntry.hpp"
#include "views/settings/SyncWidgets.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace quillmar {

namespace {

// A window title is shown on one line however long it is.
constexpr int titleWidth = 380;

// The indent becomes the second widget's own left margin, so it shifts that line alone. Adding
// both widgets to the layout also makes them children of the returned one.
QWidget* twoLines(QWidget* first, QWidget* second, int indent) {
    auto* lines = new QWidget();
    auto* layout = new QVBoxLayout(lines);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(first);
    second->setContentsMargins(indent, 0, 0, 0);
    layout->addWidget(second);
    return lines;
}

} // namespace

WindowRowView::WindowRowView() {
    selected = new QCheckBox();
    detail = plainLabel(QString());
    detail->setWordWrap(false);
    applyFont(*detail, Font::caption);
    applySecondary(*detail);
    floatButton = button(QString());
    // The detail line starts where the check box's text does: an indicator 16 pixels wide with a
    // spacing of 6, for example, gives an indent of 22. Both come from the style, so the lines
    // stay aligned under another one.
    const int indent = selected->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                       selected->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoLines(selected, detail, indent), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(floatButton, 0, Qt::AlignVCenter);
}

// restoreFrames has no value yet when this returns. makeGroupRow sets it along with the menu's
// commands, which has to happen before sync updates the row.
GroupRowView::GroupRowView() {
    name = plainLabel(QString());
    count = plainLabel(QString());
    applyFont(*count, Font::caption);
    applySecondary(*count);
    actions = menuButton(QString(), menu);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoLines(name, count, 0), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(actions, 0, Qt::AlignVCenter);
}

GroupsPage::GroupsPage(const SettingsContext& context, QWidget* parent) : SettingsPage(context, parent) {
    FormGroup& select = addGroup("Select windows");
    select.addText(text("Choose individual windows or leave the selection empty to use eligible windows on "
                        "the active display."),
                   Font::body, true);
    // The rows begin at the place the layout has reached so far, just after the explanation. The
    // empty text is added next and moves down as rows are inserted, so it stays below them.
    windows_ = std::make_unique<KeyedRows<WindowID, WindowRowView>>(select.rows(), select.rows().count());
    empty_ = select.addText(text("No eligible windows are available."), Font::body, true);

    FormGroup& groups = addGroup("Groups");
    // The typed name lives in the shared view state, where syncCreate reads it. The last callback
    // refreshes only the Create button and leaves the rows alone.
    const NameEntry entry = addNameEntry(
        groups, viewState().groupName, text("Group name"), text("Create"),
        [this](const std::string& name) { coordinator().createGroup(name); }, [this] { syncCreate(); });
    name_ = entry.field;
    create_ = entry.action;
    groups_ = std::make_unique<KeyedRows<UUID, GroupRowView>>(groups.rows(), groups.rows().count());

    watch(coordinator().windows);
    watch(coordinator().selection);
    watch(coordinator().groups);
    watch(coordinator().trusted);
    watch(coordinator().busy);
    watch(coordinator().displays);
    watch(coordinator().focused);
    watchPreferences();
    // Last, because sync uses both row lists, the name field and the Create button, which must all
    // exist by now.
    syncNow();
}

// Returns a copy, so a command does not hold a reference into the coordinator's list while that
// list may change. A window that has gone gives no value, and the click then does nothing.
std::optional<ManagedWindow> GroupsPage::liveWindow(const WindowID& id) const {
    if (const ManagedWindow* window = findById(coordinator().windows.get(), id))
        return *window;
    return std::nullopt;
}

std::optional<WindowGroup> GroupsPage::liveGroup(const UUID& id) const {
    if (const WindowGroup* group = findById(coordinator().groups.get(), id))
        return *group;
    return std::nullopt;
}

// Runs when an id first appears; later syncs reuse the row, so these connections must stay right
// for its whole life.
WindowRowView* GroupsPage::makeWindowRow(const WindowID& id) {
    auto* row = new WindowRowView();
    // A direct write of the selection, nothing else.
    connect(row->selected, &QCheckBox::clicked, this, [this, id](bool on) {
        // Qt does not emit clicked when code sets the check mark, so showing the selection cannot
        // write it back. Inserting or erasing twice changes nothing.
        coordinator().selection.mutate([&](std::unordered_set<WindowID>& selection) {
            if (on)
                selection.insert(id);
            else
                selection.erase(id);
        });
    });
    connect(row->floatButton, &QPushButton::clicked, this, [this, id] {
        if (const auto window = liveWindow(id))
            coordinator().toggleFloating(*window);
    });
    return row;
}

GroupRowView* GroupsPage::makeGroupRow(const UUID& id) {
    auto* row = new GroupRowView();
    row->actions->setText(menuText(localizer().text("Actions")));
    // Adds a command and returns its action, which is kept only for Restore Frames, since sync
    // enables and disables that one by itself.
    const auto item = [&](std::string_view key, std::function<void()> run) {
        QAction* action = row->menu->addAction(menuText(localizer().text(key)));
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    };
    item("Select Members", [this, id] { coordinator().selectGroup(id); });
    item("Activate", [this, id] {
        if (const auto group = liveGroup(id))
            coordinator().activateGroup(*group);
    });
    item("Stack", [this, id] { coordinator().arrange(false, id); });
    item("Cascade", [this, id] { coordinator().arrange(true, id); });
    // unstack is given no group here, so the group is selected first; in the other order it would
    // run while the previous selection still stands.
    row->restoreFrames = item("Restore Frames", [this, id] {
        coordinator().selectGroup(id);
        coordinator().unstack(nullptr);
    });
    item("Delete Group", [this, id] { coordinator().deleteGroup(id); });
    return row;
}

void GroupsPage::sync() {
    // The qualified name is needed: inside the class, plain windowRows finds the member accessor.
    const std::vector<WindowRow> rows =
        quillmar::windowRows(coordinator().windows.get(), coordinator().selection.get(),
                             coordinator().preferences().floatingWindows, localizer());
    windows_->reconcile(
        rows, [](const WindowRow& row) { return row.window.id; },
        [this](const WindowRow& row) { return makeWindowRow(row.window.id); },
        [](WindowRowView& view, const WindowRow& row) {
            const QString title = qtText(row.title);
            const QString shown = view.selected->fontMetrics().elidedText(title, Qt::ElideRight, titleWidth);
            // Ampersands are doubled only after eliding, so the extra ones neither count towards
            // the width nor get cut apart: "R&D" is set as "R&&D" and reads "R&D". The tooltip
            // below compares the text before doubling and appears only for a shortened title.
            syncText(*view.selected, QString(shown).replace(QLatin1Char('&'), QLatin1String("&&")));
            view.selected->setToolTip(shown == title ? QString() : title);
            view.selected->setAccessibleName(qtText(row.accessibleLabel));
            syncChecked(*view.selected, row.selected);
            syncText(*view.detail, qtText(row.detail));
            syncText(*view.floatButton, menuText(row.floatTitle));
        });
    syncVisible(*empty_, rows.empty());

    const bool busy = coordinator().busy.get();
    groups_->reconcile(
        groupRows(coordinator().groups.get(), localizer()), [](const GroupRow& row) { return row.id; },
        [this](const GroupRow& row) { return makeGroupRow(row.id); },
        [busy](GroupRowView& view, const GroupRow& row) {
            syncText(*view.name, qtText(row.name));
            syncText(*view.count, qtText(row.memberCount));
            // A busy coordinator blocks the whole menu; the line after it concerns a single
            // command in it.
            syncEnabled(*view.actions, !busy);
            view.restoreFrames->setEnabled(row.canRestoreFrames);
        });
    syncText(*name_, qtText(viewState().groupName));
    syncCreate();
}

void GroupsPage::syncCreate() {
    syncEnabled(*create_, canCreateGroup(viewState().groupName, coordinator().trusted.get(),
                                         !coordinator().actionWindows().empty()));
}

} // namespace quillmar
