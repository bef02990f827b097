#pragma once

// The platform interfaces the window switcher uses, all owned by the program (or a test) and outliving
// the switcher.

#include "platform/AppIcons.hpp"
#include "platform/ApplicationControl.hpp"
#include "platform/EventMonitors.hpp"
#include "platform/KeyboardGrab.hpp"
#include "platform/Pointer.hpp"
#include "platform/Screens.hpp"
#include "platform/SystemWorkspace.hpp"
#include "platform/WindowCapture.hpp"
#include "platform/WindowList.hpp"
#include "runtime/Loop.hpp"

namespace quillmar {

struct SwitcherPlatform {
    Loop& loop;
    WindowList& windowList;
    Screens& screens;
    Pointer& pointer;
    WindowCapture& capture;
    EventMonitors& events;
    KeyboardGrab& keyboard;
    AppIcons& icons;
    SystemWorkspace& workspace;
    ApplicationControl& applications;
};

} // namespace quillmar
