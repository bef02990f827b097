/*
 * Saves the current window arrangement under a name and lists the saved workspaces for renaming,
 * restoring, duplicating and deleting. sync() turns the coordinator's preferences into shown_, and
 * the list's bind callback copies one entry of shown_ into whichever row widget it is handed.
 * Controls write back through editById, edit or the coordinator, using the id the row carries at
 * the moment of use. The name being entered and the selection-only switch live in viewState(),
 * which sync() and syncSave() read.
 */
#include "views/settings/WorkspacesPage.hpp"

#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"
#include "views/settings/NameEntry.hpp"
#include "views/settings/SyncWidgets.hpp"
#include "views/settings/WorkspacesPresenter.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmar {

namespace {

QPixmap yellowStar(int side) {
    QPixmap star = symbolIcon("star.fill").pixmap(side, side);
    // QPainter cannot paint on a null pixmap, so a symbol that yields none is returned as it is.
    if (star.isNull())
        return star;
    QPainter painter(&star);
    // SourceIn takes the fill's colour but keeps the alpha already in the pixmap, so the fill
    // colours the symbol's shape and leaves its surroundings transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(star.rect(), QColor(0xf5, 0xc2, 0x11));
    return star;
}

} // namespace

// Builds the widgets without wording or an id: makeRow adds texts and connections once, and the
// bind callback in the page's constructor fills in a workspace each time the row is assigned one.
WorkspaceRowView::WorkspaceRowView() {
    name = new QLineEdit();
    name->setMinimumWidth(220);
    star = new QLabel();
    star->setPixmap(yellowStar(16));
    // The buttons stay in place whichever row holds the default.
    QSizePolicy keepPlace = star->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    star->setSizePolicy(keepPlace);
    restore = button(QString());
    // This call sets `menu` as well as returning the button; makeRow adds the actions to that
    // menu.
    actions = menuButton(QString(), menu);
    launchMissing = new QCheckBox();
    counts = plainLabel(QString());
    applyFont(*counts, Font::caption);
    applySecondary(*counts);

    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(8);
    lines->addWidget(widgetRow({name, star, restore, actions}));
    lines->addWidget(launchMissing);
    lines->addWidget(counts);
}

WorkspacesPage::WorkspacesPage(const SettingsContext& context, QWidget* parent)
    : SettingsPage(context, parent) {
    FormGroup& capture = addGroup("Capture an arrangement");
    const NameEntry entry = addNameEntry(
        capture, viewState().workspaceName, text("Workspace name"), text("Save Current Arrangement"),
        [this](const std::string& name) {
            coordinator().saveWorkspace(name, viewState().workspaceSelectionOnly);
        },
        [this] { syncSave(); });
    name_ = entry.field;
    save_ = entry.action;
    selectionOnly_ = toggle(text("Save only windows selected in Window Groups"));
    capture.addRow(selectionOnly_);
    capture.addText(
        text("Restore matches identifiable windows, places them on their saved displays when available, "
             "and pauses automatic tiling."),
        Font::body, true);

    FormGroup& saved = addGroup("Saved workspaces");
    empty_ = saved.addText(text("Save an arrangement to see it here."), Font::body, true);
    // The first callback makes a blank row, the second binds a row to an index. That index is
    // valid for shown_ because sync() derives the list's ids from shown_ in the same order and
    // replaces both together.
    rows_ = new WindowedRows<UUID, WorkspaceRowView>([this] { return makeRow(); },
                                                     [this](WorkspaceRowView& view, std::size_t index) {
                                                         const WorkspaceRow& row = shown_[index];
                                                         view.id = row.id;
                                                         syncText(*view.name, qtText(row.name));
                                                         syncVisible(*view.star, row.isDefault);
                                                         syncEnabled(*view.restore, restorable_);
                                                         syncChecked(*view.launchMissing, row.launchMissing);
                                                         syncText(*view.counts, qtText(row.counts));
                                                     });
    saved.addRow(rows_);

    // `clicked` reports user clicks and not setChecked, so the sync that writes this box cannot
    // trigger the handler.
    connect(selectionOnly_, &QCheckBox::clicked, this, [this](bool on) {
        viewState().workspaceSelectionOnly = on;
        syncSave();
    });

    watchPreferences();
    watch(coordinator().trusted);
    watch(coordinator().busy);
    watch(coordinator().selection);
    // Comes last because a sync writes to the fields assigned above, including rows_, empty_ and
    // save_.
    syncNow();
}

// Returns a copy, so the caller's workspace does not depend on the preferences list staying
// unchanged while it acts. A workspace deleted since the row was bound gives nullopt, and the
// callers then do nothing.
std::optional<Workspace> WorkspacesPage::stored(const UUID& id) const {
    if (const Workspace* workspace = findById(coordinator().preferences().workspaces, id))
        return *workspace;
    return std::nullopt;
}

// Runs once per widget, not once per workspace. The handlers therefore capture the row and read
// row->id when they fire; capturing the id here would leave them acting on an earlier workspace
// after the row is bound again.
WorkspaceRowView* WorkspacesPage::makeRow() {
    auto* row = new WorkspaceRowView();
    row->name->setPlaceholderText(text("Name"));
    row->name->setAccessibleName(text("Name"));
    row->star->setAccessibleName(text("Default workspace"));
    row->star->setToolTip(text("Default workspace"));
    row->restore->setText(menuText(localizer().text("Restore")));
    row->actions->setText(menuText(localizer().text("Actions")));
    row->launchMissing->setText(menuText(localizer().text("Launch missing apps when restoring")));

    // `textEdited` fires for typing but not for setText, so binding the row to another workspace
    // does not write that name back as an edit.
    connect(row->name, &QLineEdit::textEdited, this, [this, row](const QString& typed) {
        editById(&Preferences::workspaces, row->id,
                 [&](Workspace& workspace) { workspace.name = typed.toStdString(); });
    });
    connect(row->launchMissing, &QCheckBox::clicked, this, [this, row](bool on) {
        editById(&Preferences::workspaces, row->id,
                 [&](Workspace& workspace) { workspace.launchMissing = on; });
    });
    connect(row->restore, &QPushButton::clicked, this, [this, row] {
        if (const auto workspace = stored(row->id))
            coordinator().restore(*workspace);
    });
    // Adds one menu entry. `run` is moved into the connection and outlives this call, so the
    // handlers below capture `this` and `row` by value.
    const auto item = [&](std::string_view key, std::function<void()> run) {
        connect(row->menu->addAction(menuText(localizer().text(key))), &QAction::triggered, this,
                std::move(run));
    };
    // Written also when it already is the default; never for a workspace that is gone.
    item("Set as Default", [this, row] {
        if (stored(row->id))
            edit([&](Preferences& preferences) { preferences.defaultWorkspace = row->id; });
    });
    item("Duplicate", [this, row] {
        if (const auto workspace = stored(row->id))
            coordinator().duplicateWorkspace(*workspace);
    });
    item("Assign Shortcut\u2026", [this, row] {
        if (const auto workspace = stored(row->id))
            viewState().recording = ShortcutAction::restoring(*workspace, localizer());
    });
    // Deleting needs only the id, so no copy of the workspace is looked up first.
    item("Delete", [this, row] { coordinator().deleteWorkspace(row->id); });
    return row;
}

// restorable_ and shown_ must be up to date before setItems, because binding a row reads both.
// With the old shown_, an index from the new list could name the wrong workspace or lie past the
// end.
void WorkspacesPage::sync() {
    restorable_ = canRestoreWorkspace(coordinator().trusted.get(), coordinator().busy.get());
    shown_ = workspaceRows(coordinator().preferences(), localizer());
    std::vector<UUID> ids;
    ids.reserve(shown_.size());
    for (const WorkspaceRow& row : shown_)
        ids.push_back(row.id);
    rows_->setItems(std::move(ids));
    syncVisible(*empty_, shown_.empty());
    syncText(*name_, qtText(viewState().workspaceName));
    syncChecked(*selectionOnly_, viewState().workspaceSelectionOnly);
    syncSave();
}

// Shared by sync(), the name entry and the selection-only switch, so the button follows one rule
// whichever input changed.
void WorkspacesPage::syncSave() {
    syncEnabled(*save_, canSaveWorkspace(viewState().workspaceName, coordinator().trusted.get(),
                                         coordinator().busy.get(), viewState().workspaceSelectionOnly,
                                         coordinator().selection.get().empty()));
}

} // namespace quillmar
