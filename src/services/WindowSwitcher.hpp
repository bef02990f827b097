#pragma once

// The keyboard window switcher as the coordinator drives it. It holds the coordinator weakly and
// activates the chosen entry through the coordinator's activate, activateOtherSpaceWindow or
// activateApplication.

namespace quillmar {

class WindowSwitcher {
public:
    virtual ~WindowSwitcher() = default;

    // Opens the switcher, or advances its selection by one when it is already shown.
    virtual void show() = 0;
};

} // namespace quillmar
