#pragma once

// The tray item and its menu of window commands. The coordinator makes it at start and shows or
// hides its item by the presentation rule; the menu itself reads the coordinator's state and calls its
// commands.
//
// What an implementation must do:
// - setVisible(true): when no item exists, create the tray item (icon "MenuBarIcon", tool tip and
//   accessible name "Quillmar") with the menu attached; setVisible(false): remove an existing item. A
//   call that matches the current state changes nothing;
// - hasItem: whether the item exists; false after setVisible(true) when the desktop has no tray to
//   hold it;
// - when the menu opens: rebuild it and first call the coordinator's checkPermission().

namespace quillmar {

class StatusMenu {
public:
    virtual ~StatusMenu() = default;

    virtual void setVisible(bool visible) = 0;
    virtual bool hasItem() const = 0;
};

} // namespace quillmar
