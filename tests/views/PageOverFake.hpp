#pragma once

// One settings page over the fake coordinator, trusted, shown in a window of its own so that its
// fields can hold the focus; commands are recorded, not run.

#include "runtime/VirtualLoop.hpp"
#include "support/FakeCoordinator.hpp"
#include "views/ViewsTestApplication.hpp"
#include "views/settings/SettingsContext.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quillmar::testing {

template <class Page>
struct PageOverFake : ::testing::Test {
    PageOverFake() {
        viewsTestApplication();
        coordinator.trusted = true;
    }
    Page& page() {
        shown = std::make_unique<Page>(SettingsContext{coordinator, localizer, state});
        shown->show();
        QApplication::setActiveWindow(shown.get());
        return *shown;
    }
    // Runs the page's pending sync.
    void settle() { QApplication::processEvents(); }
    int saves() const {
        return static_cast<int>(
            std::count(coordinator.calls.begin(), coordinator.calls.end(), "preferencesChanged"));
    }

    VirtualLoop loop;
    SimPlatform sim{loop};
    FakeCoordinator coordinator{sim};
    Localizer localizer;
    SettingsViewState state;
    std::unique_ptr<Page> shown;
};

// The menu's item with that title, else null.
inline QAction* menuItem(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace quillmar::testing
