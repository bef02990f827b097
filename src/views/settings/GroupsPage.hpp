#pragma once

// The Window Groups section: the eligible windows, each with a switch that puts it into the
// coordinator's selection and a button that makes it float or stop floating; a field and "Create" for
// a named group of the action windows; and the live groups, each with its menu of group commands.

#include "models/WindowGroup.hpp"
#include "models/WindowID.hpp"
#include "views/settings/GroupsPresenter.hpp"
#include "views/settings/KeyedRows.hpp"
#include "views/settings/SettingsPage.hpp"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quillmar {

// One eligible window's row.
class WindowRowView final : public QWidget {
public:
    WindowRowView();
    QCheckBox* selected;
    QLabel* detail;
    QPushButton* floatButton;
};

// One live group's row.
class GroupRowView final : public QWidget {
public:
    GroupRowView();
    QLabel* name;
    QLabel* count;
    QPushButton* actions;
    QMenu* menu;
    QAction* restoreFrames;
};

class GroupsPage final : public SettingsPage {
public:
    explicit GroupsPage(const SettingsContext& context, QWidget* parent = nullptr);

    WindowRowView* windowRow(const WindowID& id) const { return windows_->row(id); }
    GroupRowView* groupRow(const UUID& id) const { return groups_->row(id); }
    const std::vector<std::pair<WindowID, WindowRowView*>>& windowRows() const { return windows_->rows(); }
    QLabel& emptyText() const { return *empty_; }
    QLineEdit& nameField() const { return *name_; }
    QPushButton& createButton() const { return *create_; }

protected:
    void sync() override;

private:
    WindowRowView* makeWindowRow(const WindowID& id);
    GroupRowView* makeGroupRow(const UUID& id);
    void syncCreate();
    // The live window or group with the id, read when a control is used.
    std::optional<ManagedWindow> liveWindow(const WindowID& id) const;
    std::optional<WindowGroup> liveGroup(const UUID& id) const;

    std::unique_ptr<KeyedRows<WindowID, WindowRowView>> windows_;
    QLabel* empty_;
    QLineEdit* name_;
    QPushButton* create_;
    std::unique_ptr<KeyedRows<UUID, GroupRowView>> groups_;
};

} // namespace quillmar
