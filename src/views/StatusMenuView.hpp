#pragma once

// The status menu on the desktop's tray: a tray icon whose menu is rebuilt from the coordinator each
// time it is about to open. Both a left and a right click open the menu. When the desktop has no
// tray yet, the icon is kept and shows once a tray appears; until then it does not count as an item.
//
// Owned by the coordinator, so it never outlives it; a command chosen from the menu runs on the main
// loop like every other.

#include "app/ProgramHost.hpp"
#include "app/StatusMenu.hpp"
#include "models/Localizer.hpp"
#include "views/StatusMenuModel.hpp"

#include <memory>
#include <vector>

class QMenu;
class QObject;
class QSystemTrayIcon;

namespace quillmar {

class CoordinatorViewPort;
class SystemWorkspace;

class StatusMenuView final : public StatusMenu {
public:
    StatusMenuView(CoordinatorViewPort& coordinator, SystemWorkspace& workspace, ProgramHost& program,
                   const Localizer& localizer);
    ~StatusMenuView() override;

    void setVisible(bool visible) override;
    bool hasItem() const override;

    // The tray icon exists, shown or waiting for a tray.
    bool iconCreated() const { return static_cast<bool>(item_); }
    QMenu& menu() { return *menu_; }
    // Rebuilds the menu from the coordinator's state, as just before it opens.
    void menuWillOpen();
    // Runs the command of the item with that tag; any other tag does nothing.
    void invoke(int tag);

private:
    void add(QMenu& parent, const MenuEntry& entry);

    CoordinatorViewPort& coordinator_;
    SystemWorkspace& workspace_;
    ProgramHost& program_;
    const Localizer& localizer_;
    std::unique_ptr<QObject> context_; // delayed commands and signal connections end with it
    // Parentless, as a tray menu must be; deleted with this view.
    QMenu* menu_ = nullptr;
    std::vector<QMenu*> submenus_;
    std::vector<MenuCommand> actions_;
    std::unique_ptr<QSystemTrayIcon> item_;
};

} // namespace quillmar
