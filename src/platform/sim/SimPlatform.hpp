/*
 * Owns one set of simulated services and hands them out as a Platform. The window list,
 * application control, capture and installed applications are built on the same desktop, so they
 * share its state. A test scripts and inspects the members directly, while the code it exercises
 * receives the result of bundle().
 */
#pragma once

// Every simulated platform interface over one simulated desktop, bundled the way the program bundles a
// real backend, so the services and the coordinator run against it unchanged.

#include "platform/Log.hpp"
#include "platform/MemoryUserDefaults.hpp"
#include "platform/Platform.hpp"
#include "platform/sim/SimAppIcons.hpp"
#include "platform/sim/SimApplicationControl.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "platform/sim/SimEventMonitors.hpp"
#include "platform/sim/SimFiles.hpp"
#include "platform/sim/SimHotKeys.hpp"
#include "platform/sim/SimInstalledApplications.hpp"
#include "platform/sim/SimKeyTranslator.hpp"
#include "platform/sim/SimKeyboardGrab.hpp"
#include "platform/sim/SimLoginItem.hpp"
#include "platform/sim/SimPermissions.hpp"
#include "platform/sim/SimPointer.hpp"
#include "platform/sim/SimProcessFront.hpp"
#include "platform/sim/SimScreens.hpp"
#include "platform/sim/SimWindowCapture.hpp"
#include "platform/sim/SimWindowList.hpp"
#include "platform/sim/SimWorkspaceEvents.hpp"

namespace quillmar {

struct SimPlatform {
    // The loop is only referenced, so it must outlive this object.
    explicit SimPlatform(Loop& simLoop)
        : loop(simLoop), desktop(simLoop), screens(simLoop), windowList(desktop), workspaceEvents(simLoop),
          applications(desktop), eventMonitors(simLoop), capture(simLoop, desktop), keyboardGrab(simLoop),
          installed(simLoop, desktop) {}
    // Several members refer to the desktop beside them, so those of a copy would still work on the
    // original's desktop.
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    Platform bundle() {
        // The arguments are positional, so their order must match what Platform expects; the
        // desktop fills three of the places. The pointers lead to this object's own members, so it
        // has to outlive every bundle made from it.
        Platform platform{
            loop,       desktop, desktop,        desktop,          log,           windowList, processFront,
            screens,    hotKeys, defaults,       &workspaceEvents, &applications, &pointer,   &permissions,
            &loginItem, &files,  &eventMonitors, &capture,         &keyboardGrab, &icons,     &installed};
        platform.keyTranslator = &keys;
        return platform;
    }

    Loop& loop;
    MemoryLog log;
    // Declared before the members that take a reference to it, so it is constructed before them
    // and destroyed after them.
    SimDesktop desktop;
    SimScreens screens;
    SimWindowList windowList;
    SimProcessFront processFront;
    SimHotKeys hotKeys;
    MemoryUserDefaults defaults;
    SimWorkspaceEvents workspaceEvents;
    SimApplicationControl applications;
    SimPointer pointer;
    SimPermissions permissions;
    SimLoginItem loginItem;
    SimFiles files;
    SimEventMonitors eventMonitors;
    SimWindowCapture capture;
    SimKeyboardGrab keyboardGrab;
    SimAppIcons icons;
    SimInstalledApplications installed;
    SimKeyTranslator keys;
};

} // namespace quillmar
