#pragma once

// The platform handed to the coordinator and the services: one reference per interface, all owned by
// the program's entry (a real backend) or by a test (the simulated desktop), and outliving every user.

#include "platform/Accessibility.hpp"
#include "platform/HotKeys.hpp"
#include "platform/Log.hpp"
#include "platform/ProcessFront.hpp"
#include "platform/Screens.hpp"
#include "platform/SystemWorkspace.hpp"
#include "platform/URLOpener.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/WindowList.hpp"
#include "runtime/Loop.hpp"

namespace quillmar {

struct Platform {
    Loop& loop;
    Accessibility& accessibility;
    SystemWorkspace& workspace;
    URLOpener& urls;
    Log& log;
    WindowList& windowList;
    ProcessFront& processFront;
    Screens& screens;
    HotKeys& hotKeys;
    UserDefaults& defaults;
};

} // namespace quillmar
