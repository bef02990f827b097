// Encoding and decoding of a large settings record, the work behind every save and every start; one
// save per change through the file store (encoding, a temporary file, fsync, rename) with the default
// record and with a large one; and the settings window over a simulated desktop (Qt offscreen): its
// first opening, its sync after one published change, a save per keystroke and the writes of a slider
// drag, saving to files as the program does.

#include "app/AppCoordinator.hpp"
#include "models/StoredForm.hpp"
#include "platform/FileUserDefaults.hpp"
#include "platform/Log.hpp"
#include "services/SettingsStore.hpp"
#include "support/SimApp.hpp"
#include "views/SettingsWindow.hpp"
#include "views/Typing.hpp"
#include "views/ViewsTestApplication.hpp"
#include "views/settings/ApplicationsPage.hpp"
#include "views/settings/RangeSetting.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace quillmar;
using namespace quillmar::testing;

Preferences largeSettings(int workspaceCount = 100) {
    Preferences p;
    const std::vector<DisplayInfo> displays{
        {"DISPLAY-1", "Built-in", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 800), true},
        {"DISPLAY-2", "External", Rect(1440, 0, 2560, 1440), Rect(1440, 0, 2560, 1440), false}};
    for (int w = 0; w < workspaceCount; ++w) {
        std::vector<WindowAssignment> assignments;
        for (int a = 0; a < 50; ++a)
            assignments.push_back(
                {"org.example.App" + std::to_string(a), "Document " + std::to_string(a) + " — edited",
                 a % 3 == 0 ? std::optional<std::string>("win-" + std::to_string(a)) : std::nullopt,
                 displays[a % 2].id, Rect(a / 50.0, 1.0 / 3.0, 0.5, 2.0 / 3.0)});
        p.workspaces.push_back(Workspace::make("Workspace " + std::to_string(w), Tiling::columns,
                                               std::map<std::string, Tiling>{{"DISPLAY-1", Tiling::rows}},
                                               std::move(assignments), displays, w % 2 == 0));
    }
    for (int l = 0; l < 50; ++l) {
        std::vector<Zone> zones;
        for (int z = 0; z < 10; ++z)
            zones.push_back(Zone::make(Rect(z / 10.0, 0, 0.1, 1.0 / 3.0)));
        p.layouts.push_back(
            CustomLayout::make("Layout " + std::to_string(l), std::nullopt, std::move(zones), 8, 8));
    }
    for (int r = 0; r < 200; ++r)
        p.rules.push_back(PlacementRule{UUID::random(), "org.example.App" + std::to_string(r), "Draft",
                                        "DISPLAY-2", Snap::leftTwo, false, r % 5 == 0, true});
    return p;
}

void encodeLargeSettings(benchmark::State& state) {
    const Preferences settings = largeSettings();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = StoredForm::encodeEnvelope(settings, StoredForm::EnvelopeStyle::compact);
        bytes = encoded.text->size();
        benchmark::DoNotOptimize(encoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(encodeLargeSettings)->Unit(benchmark::kMillisecond);

void exportLargeSettings(benchmark::State& state) {
    const Preferences settings = largeSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            StoredForm::encodeEnvelope(settings, StoredForm::EnvelopeStyle::prettySorted));
}
BENCHMARK(exportLargeSettings)->Unit(benchmark::kMillisecond);

void decodeLargeSettings(benchmark::State& state) {
    const std::string stored =
        *StoredForm::encodeEnvelope(largeSettings(), StoredForm::EnvelopeStyle::compact).text;
    for (auto _ : state)
        benchmark::DoNotOptimize(StoredForm::decodeEnvelope(stored));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored.size()));
}
BENCHMARK(decodeLargeSettings)->Unit(benchmark::kMillisecond);

// A folder of its own for the store, removed at the end.
struct StoreFolder {
    StoreFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillmar-settings-bench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~StoreFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// Each change saves the whole record: the preferences observer's write through the file store. Two
// records that differ in one field are saved in turn, as a user's changes would be. The argument: the
// large record's workspaces (95 store about 860 KB), or 0 for the default record.
void saveSettingsPerChange(benchmark::State& state) {
    const int workspaces = static_cast<int>(state.range(0));
    const Preferences settings =
        AppCoordinator::seeded(workspaces == 0 ? Preferences{} : largeSettings(workspaces));
    StoreFolder folder;
    if (folder.path.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    FileUserDefaults defaults(folder.path);
    MemoryLog log;
    SettingsStore store(defaults, log);
    Preferences changed = settings;
    changed.gap += 1;
    bool flip = false;
    for (auto _ : state) {
        store.save((flip = !flip) ? changed : settings);
    }
    const auto stored = defaults.data(SettingsStore::key);
    const double bytes = stored ? static_cast<double>(stored->size()) : 0;
    state.counters["stored_KB"] = bytes / 1000;
    state.SetBytesProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * bytes));
}
BENCHMARK(saveSettingsPerChange)->Arg(0)->Arg(95)->Unit(benchmark::kMillisecond);

// The coordinator of a simulated desktop with its settings in the real window, saving to files in a
// folder of its own (on the same disk as a user's settings).
struct HostedSettings {
    HostedSettings() {
        viewsTestApplication();
        files.emplace(folder.path);
        window = std::make_unique<SettingsWindow>(*files, s.localizer, MainMenuCommands{});
        coordinator = std::make_unique<AppCoordinator>(
            s.sim.bundle().withDefaults(*files),
            AppPorts{s.program, *window,
                     [](AppCoordinator&) { return std::make_unique<RecordingStatusMenu>(true); }, s.features,
                     s.localizer, s.dialogs});
        // As the program saves: on the store's own thread.
        coordinator->writeSettingsInBackground();
    }
    ~HostedSettings() {
        coordinator->stop();
        coordinator.reset();
        window.reset();
    }

    // 200 windows of 20 applications and 50 custom layouts, discovered and stored.
    void populate() {
        for (int w = 0; w < 200; ++w)
            s.openWindow(100 + w % 20, Rect(20 * (w % 40), 15 * (w % 30), 700, 500),
                         "Document " + std::to_string(w));
        app().updatePreferences([](Preferences& p) {
            for (int l = 0; l < 50; ++l)
                p.layouts.push_back(CustomLayout::make("Layout " + std::to_string(l), std::nullopt,
                                                       {Zone::make(Rect(0, 0, 0.5, 1))}, 8, 8));
        });
    }
    void start() {
        coordinator->start();
        s.loop.runUntilIdle();
    }
    void open(SettingsSection section) {
        coordinator->showSettings(section);
        settle();
        QApplication::setActiveWindow(window->window());
    }
    static void settle() { QApplication::processEvents(); }
    AppCoordinator& app() { return *coordinator; }

    SimApp s;
    StoreFolder folder;
    std::optional<FileUserDefaults> files;
    std::unique_ptr<SettingsWindow> window;
    std::unique_ptr<AppCoordinator> coordinator;
};

// The first widget of class W inside `root`; by dynamic_cast, as the pages declare no meta-object.
template <class W>
W* findWidget(QWidget& root) {
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (auto* found = dynamic_cast<W*>(widget))
            return found;
    return nullptr;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A record of `count` placement rules, as a user with many would have.
Preferences manyRules(int count) {
    Preferences p;
    for (int r = 0; r < count; ++r)
        p.rules.push_back(PlacementRule{UUID::random(), "org.example.App" + std::to_string(r % 50),
                                        "Document " + std::to_string(r), std::nullopt, Snap::left, false,
                                        false, r % 7 != 0});
    return p;
}

// Building the window and showing it until painted; 0: defaults, 1: 200 windows and 50 layouts, 2: 10,000
// placement rules, opened on the Applications section that lists them. The first iteration of a fresh
// process also loads fonts and styles (run it alone for that).
void SettingsWindowFirstOpening(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto hosted = std::make_unique<HostedSettings>();
        if (state.range(0) == 1)
            hosted->populate();
        if (state.range(0) == 2)
            hosted->app().updatePreferences([](Preferences& p) { p.rules = manyRules(10000).rules; });
        hosted->start();
        state.ResumeTiming();
        hosted->open(state.range(0) == 2 ? SettingsSection::applications : SettingsSection::general);
        state.PauseTiming();
        hosted.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(SettingsWindowFirstOpening)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The window open on Window Groups (which lists the windows) with 200 windows and 50 layouts: the
// pages' sync after one published change of the preferences (the window gap), not the save before it.
void SettingsSyncAfterOnePublishedChange(benchmark::State& state) {
    HostedSettings hosted;
    hosted.populate();
    hosted.start();
    hosted.open(SettingsSection::windows);
    int gap = 0;
    for (auto _ : state) {
        hosted.app().updatePreferences([&](Preferences& p) { p.gap = ++gap % 20; });
        hosted.s.loop.runUntilIdle();
        const auto start = std::chrono::steady_clock::now();
        HostedSettings::settle();
        state.SetIterationTime(millisecondsSince(start) / 1000);
    }
}
BENCHMARK(SettingsSyncAfterOnePublishedChange)->UseManualTime()->Unit(benchmark::kMillisecond);

// One keystroke in a placement rule's title field: the edit, the save to file (encoded, written,
// flushed to disk and renamed, on the store's thread as in the program) and the pages' sync. 0: the
// default record with one rule, 1: the large record (100 workspaces of 50 windows, 50 layouts, 200
// rules), 2: 10,000 rules.
void SettingsSavePerKeystroke(benchmark::State& state) {
    HostedSettings hosted;
    hosted.start();
    hosted.app().updatePreferences([&](Preferences& p) {
        if (state.range(0) == 1)
            p = largeSettings();
        else if (state.range(0) == 2)
            p.rules = manyRules(10000).rules;
        else
            p.rules.push_back(PlacementRule{});
    });
    hosted.open(SettingsSection::applications);
    const UUID rule = hosted.app().preferences().rules.front().id;
    QLineEdit& field = findWidget<ApplicationsPage>(*hosted.window->window())->ruleEditor(rule)->titleField();
    field.setFocus();
    bool typing = true;
    for (auto _ : state) {
        // Typing and erasing in turn, so the text stays short.
        if (typing) {
            typeKey(field, QChar('a'));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(&field, &press);
        }
        typing = !typing;
        HostedSettings::settle();
    }
    // What is saved (the file itself may still be on its way from the store's thread).
    state.counters["stored_bytes"] = static_cast<double>(
        StoredForm::encodeEnvelope(hosted.app().preferences(), StoredForm::EnvelopeStyle::compact)
            .text->size());
}
BENCHMARK(SettingsSavePerKeystroke)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The save alone, of the same two records, to a file store: the part of a keystroke that is not the
// pages' work.
void SettingsSaveToFile(benchmark::State& state) {
    HostedSettings hosted;
    Preferences record;
    if (state.range(0) == 1)
        record = largeSettings();
    else
        record.rules.push_back(PlacementRule{});
    SettingsStore store(*hosted.files, hosted.s.sim.log);
    for (auto _ : state) {
        record.rules.front().titleContains = record.rules.front().titleContains.empty() ? "a" : "";
        store.save(record);
    }
}
BENCHMARK(SettingsSaveToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Dragging the window-gap slider across its range and back with the default record, a loop turn after
// every position as with pointer motion: every step is one save; the rate is the most a drag can write.
void SettingsSliderDragWrites(benchmark::State& state) {
    HostedSettings hosted;
    hosted.start();
    hosted.open(SettingsSection::layouts);
    QSlider* slider = nullptr;
    for (QWidget* widget : hosted.window->window()->findChildren<QWidget*>())
        if (auto* row = dynamic_cast<RangeSetting*>(widget);
            row && row->slider().accessibleName() == "Window gap")
            slider = &row->slider();
    std::int64_t writes = 0;
    const Subscription counting = hosted.app().observePreferences([&](const Preferences&) { ++writes; });
    for (auto _ : state) {
        slider->setSliderDown(true);
        for (int position = slider->minimum(); position <= slider->maximum(); ++position) {
            slider->setSliderPosition(position);
            HostedSettings::settle();
        }
        for (int position = slider->maximum(); position >= slider->minimum(); --position) {
            slider->setSliderPosition(position);
            HostedSettings::settle();
        }
        slider->setSliderDown(false);
    }
    state.counters["writes_per_second"] =
        benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kIsRate);
    state.counters["writes_per_drag"] = static_cast<double>(writes) / static_cast<double>(state.iterations());
}
BENCHMARK(SettingsSliderDragWrites)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
