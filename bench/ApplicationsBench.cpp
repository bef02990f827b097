// Reading the installed desktop entries: the work behind each lookup of a missing application when a
// saved arrangement is restored (every lookup reads the folders afresh).

#include "platform/Log.hpp"
#include "platform/linux/ApplicationEntry.hpp"
#include "platform/linux/DesktopEntry.hpp"
#include "platform/linux/DesktopFiles.hpp"
#include "platform/linux/LinuxInstalledApplications.hpp"
#include "platform/linux/Programs.hpp"
#include "runtime/VirtualLoop.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace quillmar;
namespace fs = std::filesystem;

// Scans and parses every entry; counts the files and the usable applications among them.
void scanFolders(benchmark::State& state, const std::vector<fs::path>& folders) {
    const char* searchPath = std::getenv("PATH");
    const ProgramTest installed = [searchPath](std::string_view p) {
        return isInstalledProgram(p, searchPath);
    };
    std::size_t files = 0;
    std::size_t usable = 0;
    for (auto _ : state) {
        files = 0;
        usable = 0;
        for (const auto& file : desktopFiles(folders)) {
            ++files;
            const auto text = readText(file.path);
            const auto entry = text ? DesktopEntry::parse(*text) : std::nullopt;
            if (entry && applicationEntry(*entry, file.id, file.path, installed).application)
                ++usable;
        }
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["usable"] = static_cast<double>(usable);
}

void scanInstalledEntries(benchmark::State& state) {
    scanFolders(state, applicationFolders());
}
BENCHMARK(scanInstalledEntries)->Unit(benchmark::kMicrosecond);

// A lookup that finds nothing reads every entry: the slowest answer.
void lookUpMissingApplication(benchmark::State& state) {
    VirtualLoop loop;
    MemoryLog log;
    LinuxInstalledApplications apps(loop, log, applicationFolders());
    for (auto _ : state)
        benchmark::DoNotOptimize(apps.applicationFor("org.example.NotInstalled"));
}
BENCHMARK(lookUpMissingApplication)->Unit(benchmark::kMicrosecond);

// A desktop with many applications installed: 500 entries of a typical size in a temporary folder.
void scanFiveHundredEntries(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "quillmar-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path root = pattern;
    const fs::path folder = root / "applications";
    fs::create_directories(folder / "vendor");
    for (int i = 0; i < 500; ++i) {
        std::ofstream(folder / (i % 10 == 0 ? "vendor" : ".") /
                      ("org.example.App" + std::to_string(i) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=App " << i << "\nName[de]=Anwendung " << i
            << "\nComment=Does things\nGenericName=Tool\nExec=sh --app-" << i << " %U\nTryExec=sh\nIcon=app"
            << i << "\nTerminal=false\nCategories=Utility;\nMimeType=text/plain;\nStartupWMClass=App" << i
            << "\n\n[Desktop Action New]\nName=New Window\nExec=sh --new\n";
    }
    scanFolders(state, {folder});
    fs::remove_all(root);
}
BENCHMARK(scanFiveHundredEntries)->Unit(benchmark::kMicrosecond);

// What a restore's lookup of a missing application costs the loop when the user's folder holds a 1 GB
// entry (sparse) beside 500 ordinary ones: the whole lookup, and its longest single turn.
void findBesideAHugeEntry(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "quillmar-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path root = pattern;
    const fs::path folder = root / "applications";
    fs::create_directories(folder);
    for (int i = 0; i < 500; ++i)
        std::ofstream(folder / ("org.example.App" + std::to_string(i) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=App " << i << "\nExec=sh --app-" << i << " %U\n";
    const fs::path huge = folder / "huge.desktop";
    std::ofstream(huge) << "[Desktop Entry]\nType=Application\nName=Huge\nExec=huge\n";
    fs::resize_file(huge, std::uintmax_t{1} << 30);

    VirtualLoop loop;
    MemoryLog log;
    LinuxInstalledApplications apps(loop, log, {folder});
    std::chrono::steady_clock::duration longest{};
    for (auto _ : state) {
        bool answered = false;
        apps.findApplication("org.example.NotInstalled",
                             [&](std::optional<InstalledApplication>) { answered = true; });
        while (!answered) {
            const auto start = std::chrono::steady_clock::now();
            if (!loop.runOnce())
                break;
            longest = std::max(longest, std::chrono::steady_clock::now() - start);
        }
    }
    state.counters["longest turn us"] = std::chrono::duration<double, std::micro>(longest).count();
    fs::remove_all(root);
}
BENCHMARK(findBesideAHugeEntry)->Unit(benchmark::kMicrosecond);

} // namespace
