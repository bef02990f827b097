#pragma once

// The Workspaces section: a name field and "Save Current Arrangement" with the switch for saving only
// the selected windows, and the saved workspaces in their stored order, each with its name field, the
// default mark, "Restore", its menu of actions, its switch for launching missing applications and its
// counts. Rows are built only for the workspaces in view and handed on as the list scrolls.

#include "models/UUID.hpp"
#include "views/settings/SettingsPage.hpp"
#include "views/settings/WindowedRows.hpp"
#include "views/settings/WorkspacesPresenter.hpp"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quillmar {

// One saved workspace's row, bound to one workspace at a time.
class WorkspaceRowView final : public QWidget {
public:
    WorkspaceRowView();
    UUID id;
    QLineEdit* name;
    QLabel* star;
    QPushButton* restore;
    QPushButton* actions;
    QMenu* menu;
    QCheckBox* launchMissing;
    QLabel* counts;
};

class WorkspacesPage final : public SettingsPage {
public:
    explicit WorkspacesPage(const SettingsContext& context, QWidget* parent = nullptr);

    // The row of the workspace with `id` while one is built (it is in view), else null.
    WorkspaceRowView* row(const UUID& id) const { return rows_->row(id); }
    QLineEdit& nameField() const { return *name_; }
    QPushButton& saveButton() const { return *save_; }
    QCheckBox& selectionOnlyToggle() const { return *selectionOnly_; }
    QLabel& emptyText() const { return *empty_; }

protected:
    void sync() override;

private:
    WorkspaceRowView* makeRow();
    void syncSave();
    // The stored workspace with the id, read when a control is used.
    std::optional<Workspace> stored(const UUID& id) const;

    QLineEdit* name_;
    QPushButton* save_;
    QCheckBox* selectionOnly_;
    QLabel* empty_;
    WindowedRows<UUID, WorkspaceRowView>* rows_;
    // What the rows show, as last synced.
    std::vector<WorkspaceRow> shown_;
    bool restorable_ = false;
};

} // namespace quillmar
