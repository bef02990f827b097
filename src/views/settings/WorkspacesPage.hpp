#pragma once

// The Workspaces section: a name field and "Save Current Arrangement" with the switch for saving only
// the selected windows, and the saved workspaces in their stored order, each with its name field, the
// default mark, "Restore", its menu of actions, its switch for launching missing applications and its
// counts.

#include "models/UUID.hpp"
#include "views/settings/KeyedRows.hpp"
#include "views/settings/SettingsPage.hpp"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace quillmar {

// One saved workspace's row.
class WorkspaceRowView final : public QWidget {
public:
    WorkspaceRowView();
    QLineEdit* name;
    QLabel* star;
    QPushButton* restore;
    QToolButton* actions;
    QMenu* menu;
    QCheckBox* launchMissing;
    QLabel* counts;
};

class WorkspacesPage final : public SettingsPage {
public:
    explicit WorkspacesPage(const SettingsContext& context, QWidget* parent = nullptr);

    WorkspaceRowView* row(const UUID& id) const { return rows_->row(id); }
    QLineEdit& nameField() const { return *name_; }
    QPushButton& saveButton() const { return *save_; }
    QCheckBox& selectionOnlyToggle() const { return *selectionOnly_; }
    QLabel& emptyText() const { return *empty_; }

protected:
    void sync() override;

private:
    WorkspaceRowView* makeRow(const UUID& id);
    void syncSave();
    // The stored workspace with the id, read when a control is used.
    std::optional<Workspace> stored(const UUID& id) const;

    QLineEdit* name_;
    QPushButton* save_;
    QCheckBox* selectionOnly_;
    QLabel* empty_;
    std::unique_ptr<KeyedRows<UUID, WorkspaceRowView>> rows_;
};

} // namespace quillmar
