// Encoding and decoding of a large settings record, the work behind every save and every start; and one
// save per change through the file store (encoding, a temporary file, fsync, rename) with the default
// record and with a large one.

#include "app/AppCoordinator.hpp"
#include "models/StoredForm.hpp"
#include "platform/FileUserDefaults.hpp"
#include "platform/Log.hpp"
#include "services/SettingsStore.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace quillmar;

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

} // namespace
