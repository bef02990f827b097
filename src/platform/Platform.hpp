#pragma once

// The platform handed to the coordinator and the services: one reference per interface, all owned by
// the program's entry (a real backend) or by a test (the simulated desktop), and outliving every user.
//
// The interfaces after `defaults` are pointers only so that a backend can be built before it
// implements them; the coordinator needs every one of them and refuses a bundle that lacks one.

#include "platform/Accessibility.hpp"
#include "platform/AppIcons.hpp"
#include "platform/ApplicationControl.hpp"
#include "platform/EventMonitors.hpp"
#include "platform/Files.hpp"
#include "platform/HotKeys.hpp"
#include "platform/InstalledApplications.hpp"
#include "platform/KeyTranslator.hpp"
#include "platform/KeyboardGrab.hpp"
#include "platform/Log.hpp"
#include "platform/LoginItem.hpp"
#include "platform/Permissions.hpp"
#include "platform/Pointer.hpp"
#include "platform/ProcessFront.hpp"
#include "platform/Screens.hpp"
#include "platform/SystemWorkspace.hpp"
#include "platform/URLOpener.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/WindowCapture.hpp"
#include "platform/WindowList.hpp"
#include "platform/WorkspaceEvents.hpp"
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
    WorkspaceEvents* workspaceEvents = nullptr;
    ApplicationControl* applications = nullptr;
    Pointer* pointer = nullptr;
    Permissions* permissions = nullptr;
    LoginItem* loginItem = nullptr;
    Files* files = nullptr;
    EventMonitors* eventMonitors = nullptr;
    WindowCapture* capture = nullptr;
    KeyboardGrab* keyboardGrab = nullptr;
    AppIcons* icons = nullptr;
    InstalledApplications* installedApplications = nullptr;
    // For the views alone (the shortcut recorder); the coordinator does not need it.
    KeyTranslator* keyTranslator = nullptr;

    // The same platform with its settings kept in `other`: references cannot be reseated, so a copy is
    // built whole.
    Platform withDefaults(UserDefaults& other) const {
        Platform changed{loop,
                         accessibility,
                         workspace,
                         urls,
                         log,
                         windowList,
                         processFront,
                         screens,
                         hotKeys,
                         other,
                         workspaceEvents,
                         applications,
                         pointer,
                         permissions,
                         loginItem,
                         files,
                         eventMonitors,
                         capture,
                         keyboardGrab,
                         icons,
                         installedApplications};
        changed.keyTranslator = keyTranslator;
        return changed;
    }

    // Whether every interface is there.
    bool complete() const {
        return workspaceEvents && applications && pointer && permissions && loginItem && files &&
               eventMonitors && capture && keyboardGrab && icons && installedApplications;
    }
};

} // namespace quillmar
