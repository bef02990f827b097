#include "platform/FileUserDefaults.hpp"

#include "models/SampleSettings.hpp"
#include "models/StoredForm.hpp"
#include "platform/Log.hpp"
#include "services/SettingsStore.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quillmar {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
struct FileUserDefaultsTest : ::testing::Test {
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quillmar-defaults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root / "config" / "quillmar";
    }
    void TearDown() override { fs::remove_all(root); }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    fs::path folder;
};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST_F(FileUserDefaultsTest, ValuesRoundTripByteForByteInOwnerOnlyFiles) {
    FileUserDefaults defaults(folder);
    EXPECT_EQ(defaults.data("Quillmar.localConfiguration"), std::nullopt);

    const std::string bytes("\x00\xff{\"a\":1}\n\r", 11);
    ASSERT_TRUE(defaults.setData("Quillmar.localConfiguration", bytes));
    EXPECT_EQ(defaults.data("Quillmar.localConfiguration"), bytes);
    EXPECT_EQ(FileUserDefaults(folder).data("Quillmar.localConfiguration"),
              bytes); // another instance, as after a restart

    ASSERT_TRUE(defaults.setData("Quillmar.localConfiguration", "second"));
    EXPECT_EQ(defaults.data("Quillmar.localConfiguration"), "second");
    ASSERT_TRUE(defaults.setData("Quillmar.localConfiguration", ""));
    EXPECT_EQ(defaults.data("Quillmar.localConfiguration"), "");

    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder.parent_path()), 0700u); // created on the way, as the XDG rules ask
    EXPECT_EQ(modeOf(folder / "Quillmar.localConfiguration"), 0600u);
    EXPECT_EQ(entries(), std::vector<std::string>{"Quillmar.localConfiguration"}); // no temporary files left
}

TEST_F(FileUserDefaultsTest, KeysNeverEscapeTheFolder) {
    const std::vector<std::pair<std::string, std::string>> names{
        {"Quillmar.localConfiguration.backup", "Quillmar.localConfiguration.backup"},
        {"../outside", "%2E.%2Foutside"},
        {"..", "%2E."},
        {".hidden", "%2Ehidden"},
        {"a/b", "a%2Fb"},
        {"100%", "100%25"},
        {std::string("nul\0byte", 8), "nul%00byte"},
        {"", ""},
    };
    for (const auto& [key, name] : names)
        EXPECT_EQ(FileUserDefaults::fileName(key), name) << key;

    FileUserDefaults defaults(folder);
    EXPECT_FALSE(defaults.setData("", "x"));
    for (const char* key : {"../outside", "..", "/etc/x", ".hidden"}) {
        ASSERT_TRUE(defaults.setData(key, key)) << key;
        EXPECT_EQ(defaults.data(key), key);
    }
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"%2E.", "%2E.%2Foutside", "%2Ehidden", "%2Fetc%2Fx"}));
}

TEST_F(FileUserDefaultsTest, AKeyThatIsAFolderReadsAsNothing) {
    fs::create_directories(folder / "Quillmar.localConfiguration");
    FileUserDefaults defaults(folder);
    EXPECT_EQ(defaults.data("Quillmar.localConfiguration"), std::nullopt);
    EXPECT_FALSE(defaults.setData("Quillmar.localConfiguration", "x"));
}

// Settings that are there but cannot be read (here a link that loops, as root ignores permissions) load
// as defaults; the next save must not replace them.
TEST_F(FileUserDefaultsTest, AValueThatCannotBeReadIsNeverReplaced) {
    fs::create_directories(folder);
    const fs::path file = folder / "Quillmar.localConfiguration";
    fs::create_symlink(file, file);
    FileUserDefaults defaults(folder);
    MemoryLog log;
    SettingsStore store(defaults, log);

    EXPECT_EQ(store.load(), Preferences{});
    store.save(testing::sampleSettings());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));

    fs::remove(file);
    EXPECT_EQ(defaults.data("Quillmar.localConfiguration"), std::nullopt);
    EXPECT_TRUE(defaults.setData("Quillmar.localConfiguration", "x"));
    EXPECT_EQ(defaults.data("Quillmar.localConfiguration"), "x");
}

TEST(FileUserDefaultsFolder, FollowsTheXdgConfigHome) {
    EXPECT_EQ(FileUserDefaults::standardFolder("/x/config", "/home/u"), fs::path("/x/config/quillmar"));
    EXPECT_EQ(FileUserDefaults::standardFolder(nullptr, "/home/u"), fs::path("/home/u/.config/quillmar"));
    EXPECT_EQ(FileUserDefaults::standardFolder("relative", "/home/u"), fs::path("/home/u/.config/quillmar"));
    EXPECT_EQ(FileUserDefaults::standardFolder("", "/home/u"), fs::path("/home/u/.config/quillmar"));
    EXPECT_EQ(FileUserDefaults::standardFolder(nullptr, nullptr), std::nullopt);
    EXPECT_EQ(FileUserDefaults::standardFolder(nullptr, "relative"), std::nullopt);
}

// A store whose saves stop after the temporary file is written and flushed, as if the process
// died before the rename.
struct StopsBeforeRename : FileUserDefaults {
    using FileUserDefaults::FileUserDefaults;
    bool stop = false;

protected:
    bool move(const fs::path& from, const fs::path& to, Move how) override {
        return (!stop || how == Move::naming) && FileUserDefaults::move(from, to, how);
    }
};

TEST_F(FileUserDefaultsTest, ASaveInterruptedBeforeTheRenameKeepsThePreviousSettings) {
    StopsBeforeRename defaults(folder);
    MemoryLog log;
    SettingsStore store(defaults, log);
    const Preferences saved = testing::sampleSettings();
    store.save(saved);

    defaults.stop = true;
    Preferences changed = saved;
    changed.gap = 20;
    store.save(changed);
    EXPECT_EQ(log.lines.size(), 1u);

    FileUserDefaults restarted(folder);
    SettingsStore afterRestart(restarted, log);
    EXPECT_EQ(afterRestart.load(), saved);
    EXPECT_EQ(restarted.data(SettingsStore::backupKey), std::nullopt);
    EXPECT_EQ(entries(), std::vector<std::string>{"Quillmar.localConfiguration"});
}

// Another program writes the settings while this one runs: by hand in place, by replacing the file, or
// where there was none at start. Its version is kept under the backup key with a log line before the
// next save; a version of which no copy can be made is never saved over.
TEST_F(FileUserDefaultsTest, SettingsAnotherProgramSavedAreKeptUnderTheBackupKeyBeforeTheNextSave) {
    const fs::path file = folder / "Quillmar.localConfiguration";
    const fs::path backup = folder / "Quillmar.localConfiguration.backup";
    Preferences mine = testing::sampleSettings();
    const auto theirs = [](double gap) {
        Preferences other;
        other.gap = gap;
        return *StoredForm::encodeEnvelope(other, StoredForm::EnvelopeStyle::prettySorted).text;
    };
    const auto replaceFile = [&](const std::string& bytes) {
        write(folder / "elsewhere", bytes);
        fs::rename(folder / "elsewhere", file);
    };
    const auto changedLines = [](const MemoryLog& log) {
        return std::count_if(log.lines.begin(), log.lines.end(), [](const MemoryLog::Line& line) {
            return line.message.find("changed by another program") != std::string::npos;
        });
    };
    const struct {
        const char* name;
        bool storedAtStart;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"edited in place", true, [&](const std::string& bytes) { write(file, bytes); }},
        {"replaced", true, replaceFile},
        {"written where there was none", false, replaceFile},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        FileUserDefaults defaults(folder);
        MemoryLog log;
        SettingsStore store(defaults, log);
        if (c.storedAtStart)
            write(file, theirs(1));
        store.load();
        store.save(mine);
        EXPECT_FALSE(fs::exists(backup)) << c.name << ": nothing changed elsewhere yet";

        c.change(theirs(30));
        mine.gap += 1;
        store.save(mine);
        EXPECT_EQ(contents(backup), theirs(30)) << c.name;
        EXPECT_EQ(SettingsStore(defaults, log).load(), mine) << c.name;
        EXPECT_EQ(changedLines(log), 1) << c.name;

        mine.gap += 1;
        store.save(mine); // its own saves are no change
        EXPECT_EQ(contents(backup), theirs(30)) << c.name;
        EXPECT_EQ(changedLines(log), 1) << c.name;
    }

    // No copy can be made (the backup key is a folder): their version stays, at this save and later.
    fs::remove_all(folder);
    FileUserDefaults defaults(folder);
    MemoryLog log;
    SettingsStore store(defaults, log);
    store.load();
    store.save(mine);
    fs::create_directories(backup);
    write(file, theirs(30));
    store.save(mine);
    store.save(mine);
    EXPECT_EQ(contents(file), theirs(30));
    EXPECT_EQ(changedLines(log), 1);
}

// The settings with another gap, as stored.
std::string storedWithGap(Preferences p, double gap) {
    p.gap = gap;
    return *StoredForm::encodeEnvelope(p, StoredForm::EnvelopeStyle::compact).text;
}

// A store whose save lets another program (or instance) act at one moment of it: as its temporary file
// appears, just before the flushed file is moved into place (after every check a save made before it),
// or just after. Its file system may lack files made without a name, and may refuse some moves.
struct AnotherProgramDuringASave : FileUserDefaults {
    using FileUserDefaults::FileUserDefaults;
    std::function<void()> afterNaming;
    std::function<void()> beforeMove;
    std::function<void()> afterMove;
    bool unnamedFiles = true;
    std::function<bool(const fs::path& from, const fs::path& to)> refuse;

protected:
    bool move(const fs::path& from, const fs::path& to, Move how) override {
        if (how == Move::naming) {
            if (!unnamedFiles) {
                errno = EOPNOTSUPP;
                return false;
            }
            const bool named = FileUserDefaults::move(from, to, how);
            if (const auto after = std::exchange(afterNaming, nullptr))
                after();
            return named;
        }
        if (const auto before = std::exchange(beforeMove, nullptr))
            before();
        if (refuse && refuse(from, to)) {
            errno = EPERM;
            return false;
        }
        const bool moved = FileUserDefaults::move(from, to, how);
        if (const auto after = std::exchange(afterMove, nullptr))
            after();
        return moved;
    }
};

// Whenever another program writes during a save, its version ends in the file or under the backup key,
// with a log line: written as most programs save (a file renamed over the settings) or in place, and
// rewritten in place at the same size with the old modification time put back, as `cp -p` does. One that
// the save's swap brings out and the file system refuses to put back goes under the backup key too, and
// the save counts.
TEST_F(FileUserDefaultsTest, AVersionAnotherProgramWritesDuringASaveIsNeverLost) {
    const fs::path file = folder / "Quillmar.localConfiguration";
    const fs::path backup = folder / "Quillmar.localConfiguration.backup";
    const Preferences sample = testing::sampleSettings();
    const auto encoded = [&](double gap) { return storedWithGap(sample, gap); };
    const std::string theirs = encoded(99);
    const auto renameOver = [&] {
        write(folder / "elsewhere", theirs);
        fs::rename(folder / "elsewhere", file);
    };
    // Past a coarse file-system clock tick, so that a rewrite's times are later ones.
    const auto afterATick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    const auto inPlace = [&] {
        afterATick();
        write(file, theirs);
    };
    const auto inPlaceKeepingTheTime = [&] {
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        afterATick();
        write(file, theirs);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    const auto theirsBack = [&](const fs::path& from, const fs::path& to) {
        return to == file && contents(from) == theirs;
    };
    const struct {
        const char* name;
        std::function<void()> before;
        std::function<void()> after;
        std::function<void()> betweenSaves;
        std::function<bool(const fs::path&, const fs::path&)> refuse = {};
    } cases[] = {
        {"renamed over it between the check and the move", renameOver, {}, {}},
        {"rewritten in place between the check and the move", inPlace, {}, {}},
        {"renamed over it right after the move", {}, renameOver, {}},
        {"rewritten in place at the same size, the old modification time put back",
         {},
         {},
         inPlaceKeepingTheTime},
        {"renamed over it between the check and the move, and refused its way back",
         renameOver,
         {},
         {},
         theirsBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        AnotherProgramDuringASave defaults(folder);
        MemoryLog log;
        SettingsStore store(defaults, log);
        store.load();
        Preferences mine = sample;
        mine.gap = 11; // encodes to the size of theirs
        store.save(mine);
        ASSERT_EQ(contents(file).size(), theirs.size());

        defaults.beforeMove = c.before;
        defaults.afterMove = c.after;
        defaults.refuse = c.refuse;
        mine.gap = 12;
        store.save(mine);
        if (c.betweenSaves)
            c.betweenSaves();
        if (contents(file) == theirs) {
            mine.gap = 13; // theirs came last: the next save keeps it
            store.save(mine);
        }
        // Compared whole, but not printed whole.
        EXPECT_TRUE(contents(backup) == theirs);
        EXPECT_TRUE(contents(file) == encoded(mine.gap));
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(!log.lines.empty() &&
                    log.lines[0].message.find("changed by another program") != std::string::npos);
        EXPECT_EQ(entries(), (std::vector<std::string>{"Quillmar.localConfiguration",
                                                       "Quillmar.localConfiguration.backup"}));
    }
}

// Another instance sharing the folder (on another display) starts while a save runs, as the save's
// temporary file appears or just before its move: that file is not taken for a leftover, with or without
// files made without a name, while one an interrupted save left is removed.
TEST_F(FileUserDefaultsTest, AnotherInstancesStartLeavesASaveInProgressAlone) {
    const struct {
        const char* name;
        bool unnamedFiles;
        std::function<void()> AnotherProgramDuringASave::*moment;
    } cases[] = {
        {"as the temporary file appears", true, &AnotherProgramDuringASave::afterNaming},
        {"just before the move", true, &AnotherProgramDuringASave::beforeMove},
        {"just before the move, without unnamed files", false, &AnotherProgramDuringASave::beforeMove},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        AnotherProgramDuringASave defaults(folder);
        defaults.unnamedFiles = c.unnamedFiles;
        MemoryLog log;
        SettingsStore store(defaults, log);
        store.load();
        std::optional<std::size_t> removedMeanwhile;
        defaults.*c.moment = [&] { removedMeanwhile = FileUserDefaults(folder).removeInterruptedSaves(); };
        const Preferences saved = testing::sampleSettings();
        store.save(saved);
        EXPECT_EQ(removedMeanwhile, 0u);
        EXPECT_TRUE(log.lines.empty());
        EXPECT_EQ(SettingsStore(defaults, log).load(), saved);
        EXPECT_EQ(modeOf(folder / "Quillmar.localConfiguration"), 0600u);

        write(folder / ".Quillmar.localConfiguration.saving-a1B2c3", "left by a crash");
        EXPECT_EQ(FileUserDefaults(folder).removeInterruptedSaves(), 1u);
        EXPECT_EQ(entries(), std::vector<std::string>{"Quillmar.localConfiguration"});
    }
}

// Another program's version that a save's swap brings out can go neither back nor under the backup key
// (the file system refuses both): ours stays in place, theirs is left beside the settings rather than
// removed with the save's temporary file, and saving stops with the owner told.
TEST_F(FileUserDefaultsTest, AVersionThatCanGoNowhereIsLeftAndSavingStops) {
    const fs::path file = folder / "Quillmar.localConfiguration";
    const Preferences sample = testing::sampleSettings();
    const std::string theirs = storedWithGap(sample, 99);
    AnotherProgramDuringASave defaults(folder);
    MemoryLog log;
    SettingsStore store(defaults, log);
    std::vector<SettingsStore::SavingStopped> stopped;
    store.onSavingStopped([&](SettingsStore::SavingStopped why) { stopped.push_back(why); });
    store.load();
    Preferences mine = sample;
    store.save(mine);

    defaults.beforeMove = [&] {
        write(folder / "elsewhere", theirs);
        fs::rename(folder / "elsewhere", file);
    };
    defaults.refuse = [&](const fs::path& from, const fs::path&) { return contents(from) == theirs; };
    mine.gap = 12;
    store.save(mine);
    EXPECT_TRUE(contents(file) == storedWithGap(sample, 12));
    std::vector<std::string> left;
    for (const std::string& name : entries())
        if (isTemporaryFileName(name, "Quillmar.localConfiguration") && contents(folder / name) == theirs)
            left.push_back(name);
    EXPECT_EQ(left.size(), 1u);
    EXPECT_EQ(entries().size(), 2u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::error);
    EXPECT_NE(log.lines[0].message.find("left beside the stored settings"), std::string::npos);
    EXPECT_EQ(stopped, std::vector{SettingsStore::SavingStopped::otherVersionNotKept});

    defaults.refuse = nullptr;
    mine.gap = 13;
    store.save(mine);
    EXPECT_TRUE(contents(file) == storedWithGap(sample, 12));
}

// Settings written by a later version: this store cannot read them, so they must survive.
const std::string laterVersion = R"({"version":2,"preferences":{"margin":7}})";

// While alive, writes that would make any file larger than a few bytes fail, as on a full disk.
struct FullDisk {
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        tiny.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

// Whatever state the settings folder is in, loading ends without hanging, a save afterwards loses
// nothing the user had, and the log says what happened.
TEST_F(FileUserDefaultsTest, EveryDiskStateEndsWithTheUsersSettingsIntact) {
    const fs::path file = folder / "Quillmar.localConfiguration";
    const fs::path backup = folder / "Quillmar.localConfiguration.backup";
    const fs::path dotfiles = root / "dotfiles";
    const fs::path linked = dotfiles / "quillmar.json";
    const Preferences sample = testing::sampleSettings();
    const std::string sampleBytes =
        *StoredForm::encodeEnvelope(sample, StoredForm::EnvelopeStyle::compact).text;
    Preferences changed = sample;
    changed.gap = 21;
    const std::string changedBytes =
        *StoredForm::encodeEnvelope(changed, StoredForm::EnvelopeStyle::compact).text;

    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool fullDiskWhileLoading;
        bool loadsSample;            // else the defaults
        const char* logged;          // part of the first log line; empty when nothing is logged
        std::function<void()> check; // after a save of `changed`
    };
    const std::vector<Case> cases{
        {"later version, backup blocked by a folder",
         [&] {
             write(file, laterVersion);
             fs::create_directories(backup);
         },
         false, false, "could neither be copied nor moved",
         [&] {
             EXPECT_EQ(contents(file), laterVersion);
             EXPECT_TRUE(fs::is_directory(backup));
         }},
        {"later version on a full disk", [&] { write(file, laterVersion); }, true, false,
         "were moved to the backup key",
         [&] {
             EXPECT_EQ(contents(backup), laterVersion);
             EXPECT_EQ(contents(file), changedBytes);
         }},
        {"a FIFO", [&] { fs::create_directories(folder), ::mkfifo(file.c_str(), 0600); }, false, false,
         "not a regular file", [&] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file))); }},
        {"a link to a FIFO",
         [&] {
             fs::create_directories(dotfiles);
             ::mkfifo((dotfiles / "fifo").c_str(), 0600);
             fs::create_directories(folder);
             fs::create_symlink(dotfiles / "fifo", file);
         },
         false, false, "not a regular file",
         [&] {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
             EXPECT_TRUE(fs::is_fifo(dotfiles / "fifo"));
         }},
        {"a link that leads nowhere",
         [&] {
             fs::create_directories(folder);
             fs::create_symlink(dotfiles / "gone.json", file);
         },
         false, false, "a link that leads nowhere",
         [&] {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
             EXPECT_FALSE(fs::exists(dotfiles / "gone.json"));
         }},
        {"a sparse file of 1 GB",
         [&] {
             write(file, sampleBytes);
             fs::resize_file(file, 1u << 30);
         },
         false, false, "larger than",
         [&] {
             EXPECT_EQ(fs::file_size(file), 1u << 30);
             EXPECT_FALSE(fs::exists(backup)); // kept, not copied
         }},
        {"temporary files of interrupted saves",
         [&] {
             write(file, sampleBytes);
             write(folder / ".Quillmar.localConfiguration.saving-a1B2c3", "partial");
             write(folder / ".Quillmar.localConfiguration.backup.saving-ZZZZZZ", "");
             write(folder / ".saving-abcdef", "not ours");
             write(folder / ".Quillmar.localConfiguration.saving-toolong", "not ours");
         },
         false, true, "Removed 2 temporary file(s)",
         [&] {
             EXPECT_EQ(contents(file), changedBytes);
             EXPECT_EQ(entries(),
                       (std::vector<std::string>{".Quillmar.localConfiguration.saving-toolong",
                                                 ".saving-abcdef", "Quillmar.localConfiguration"}));
         }},
        {"a link to settings kept with other dotfiles",
         [&] {
             write(linked, sampleBytes);
             write(dotfiles / ".quillmar.json.saving-Q1w2E3", "partial");
             write(dotfiles / ".other.saving-Q1w2E3", "not ours");
             fs::create_directories(folder);
             fs::create_symlink("../../dotfiles/quillmar.json", file);
         },
         false, true, "Removed 1 temporary file(s)",
         [&] {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
             EXPECT_EQ(contents(linked), changedBytes);
             EXPECT_EQ(modeOf(linked), 0600u);
             std::vector<std::string> names;
             for (const auto& entry : fs::directory_iterator(dotfiles))
                 names.push_back(entry.path().filename().string());
             std::sort(names.begin(), names.end());
             EXPECT_EQ(names, (std::vector<std::string>{".other.saving-Q1w2E3", "quillmar.json"}));
         }},
        {"a link to someone else's file",
         [&] {
             write(linked, sampleBytes);
             ASSERT_EQ(::chown(linked.c_str(), 65534, 65534), 0);
             fs::create_directories(folder);
             fs::create_symlink(linked, file);
         },
         false, true, "refused the write",
         [&] {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
             EXPECT_EQ(contents(linked), sampleBytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (::geteuid() != 0 && std::string_view(c.name) == "a link to someone else's file")
            continue; // only root can give a file away
        fs::remove_all(root / "config");
        fs::remove_all(dotfiles);
        c.setUp();
        FileUserDefaults defaults(folder);
        MemoryLog log;
        SettingsStore store(defaults, log);
        Preferences loaded;
        {
            std::optional<FullDisk> full;
            if (c.fullDiskWhileLoading)
                full.emplace();
            ::alarm(20); // a load that hangs ends the test run instead of stalling it
            loaded = store.load();
            ::alarm(0);
        }
        EXPECT_EQ(loaded, c.loadsSample ? sample : Preferences());
        store.save(changed);
        if (*c.logged == '\0') {
            EXPECT_TRUE(log.lines.empty());
        } else {
            ASSERT_FALSE(log.lines.empty());
            EXPECT_NE(log.lines[0].message.find(c.logged), std::string::npos) << log.lines[0].message;
        }
        c.check();
    }
}

} // namespace
} // namespace quillmar
