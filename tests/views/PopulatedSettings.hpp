#pragma once

// The settings window over a busy simulated desktop, for the pages' widget tests and their pictures:
// three displays, six windows of four applications, two groups, two saved workspaces, three placement
// rules and one default shortcut that another program holds.

#include "support/SimApp.hpp"
#include "views/SettingsWindow.hpp"
#include "views/ViewsTestApplication.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>

#include <memory>
#include <string>

namespace quillmar::testing {

struct PopulatedSettings : ::testing::Test, SimApp {
    PopulatedSettings() {
        viewsTestApplication();
        sim.screens.add(screen(2, Rect(1440, 0, 1920, 1080)));
        sim.screens.add(screen(3, Rect(-1280, 0, 1280, 1024)));
        const Shortcut held = Preferences::defaultShortcuts().begin()->second;
        sim.hotKeys.holdElsewhere(held.key, held.modifiers);
        openWindow(101, Rect(40, 60, 800, 600), "Quarterly report.odt");
        openWindow(101, Rect(200, 120, 800, 600), "Budget & forecast <draft>");
        openWindow(102, Rect(1500, 40, 1200, 800), "Terminal");
        openWindow(102, Rect(1600, 100, 900, 700), "");
        openWindow(103, Rect(-1200, 80, 1000, 700), "Inbox — 3 unread");
        openWindow(104, Rect(900, 200, 500, 400), "Notes");
        window = std::make_unique<SettingsWindow>(sim.defaults, localizer, MainMenuCommands{});
        AppPorts hosted = ports();
        coordinator = std::make_unique<AppCoordinator>(
            sim.bundle(), AppPorts{hosted.program, *window, hosted.makeStatusMenu, hosted.features,
                                   hosted.localizer, hosted.dialogs});
    }
    ~PopulatedSettings() override {
        if (coordinator)
            coordinator->stop();
        coordinator.reset();
    }

    // Starts the coordinator, fills the stored and live state, and opens the window.
    AppCoordinator& open(SettingsSection section = SettingsSection::general) {
        AppCoordinator& app = start();
        app.updatePreferences([](Preferences& p) {
            PlacementRule mail;
            mail.bundle = "test.app103";
            mail.region = Snap::left;
            PlacementRule notes;
            notes.bundle = "test.app104";
            notes.titleContains = "Notes";
            notes.floating = true;
            PlacementRule off;
            off.bundle = "test.app102";
            off.display = "gone";
            off.enabled = false;
            p.rules = {mail, notes, off};
            p.workspaces = {Workspace::make("Writing", Tiling::columns, std::nullopt, {}, {}),
                            Workspace::make("Mail & chat", Tiling::grid, std::nullopt, {}, {}, true)};
        });
        std::vector<WindowGroup> groups;
        for (const auto& [name, from] : {std::pair{"Stack", 0}, std::pair{"Research", 2}}) {
            WindowGroup group{UUID::random(), name, {}, {}, 0};
            for (int i = from; i < from + 2 && i < static_cast<int>(app.windows->size()); ++i)
                group.members.push_back(app.windows.get()[static_cast<std::size_t>(i)].id);
            groups.push_back(group);
        }
        app.groups = groups;
        app.showSettings(section);
        settle();
        return app;
    }

    // Lets the coordinator's tasks and the pages' syncs run.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            loop.runUntilIdle();
            QApplication::processEvents();
        }
    }

    // The section's page in its frame, built when it was not.
    QWidget& page(SettingsSection section) { return *window->page(section); }

    // The widget of type W on the section's page whose text (a button's, a label's) is `text`; for a
    // control labelled by a row's title, the control. The nth of several.
    template <class W>
    W* find(SettingsSection section, const QString& text, int nth = 0) {
        for (QWidget* widget : page(section).findChildren<QWidget*>()) {
            QWidget* candidate = nullptr;
            if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->text() == text)
                candidate = button;
            if (auto* label = qobject_cast<QLabel*>(widget); label && label->text() == text)
                candidate = label->buddy() ? label->buddy() : label;
            if (auto* found = qobject_cast<W*>(candidate); found && nth-- == 0)
                return found;
        }
        return nullptr;
    }

    // The folder of pictures, under the build's test output.
    static QString artefacts() {
        const QString folder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(folder);
        return folder;
    }

    // The window as it looks now.
    void picture(const std::string& name) {
        settle();
        window->window()->grab().save(artefacts() + "/" + QString::fromStdString(name) + ".png");
    }

    std::unique_ptr<SettingsWindow> window;
};

} // namespace quillmar::testing
