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
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    int refusedWith = EPERM;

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
            errno = refusedWith;
            return false;
        }
        const bool moved = FileUserDefaults::move(from, to, how);
        if (const auto after = std::exchange(afterMove, nullptr))
            after();
        return moved;
    }
};

const fs::path otherVersion = "Quillmar.localConfiguration.other-version";

// Another program writes the settings while this one runs: by hand in place, by replacing the file, or
// where there was none at start. Its version is kept in a file of its own, named in a log line, before the
// next save, and the next one's version in another; a version of which no copy can be made is never saved
// over.
TEST_F(FileUserDefaultsTest, SettingsAnotherProgramSavedAreKeptInAFileOfTheirOwnBeforeTheNextSave) {
    const fs::path file = folder / "Quillmar.localConfiguration";
    const fs::path kept = folder / otherVersion;
    const fs::path keptNext = folder / "Quillmar.localConfiguration.other-version-2";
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
    const auto changedLines = [&](const MemoryLog& log) {
        return std::count_if(log.lines.begin(), log.lines.end(), [&](const MemoryLog::Line& line) {
            return line.message.find("changed by another program") != std::string::npos &&
                   line.message.find(kept.string()) != std::string::npos;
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
        EXPECT_FALSE(fs::exists(kept)) << c.name << ": nothing changed elsewhere yet";

        c.change(theirs(30));
        mine.gap += 1;
        store.save(mine);
        EXPECT_EQ(contents(kept), theirs(30)) << c.name;
        EXPECT_EQ(SettingsStore(defaults, log).load(), mine) << c.name;
        EXPECT_EQ(changedLines(log), 1) << c.name;

        mine.gap += 1;
        store.save(mine); // its own saves are no change
        EXPECT_EQ(changedLines(log), 1) << c.name;

        c.change(theirs(31));
        mine.gap += 1;
        store.save(mine);
        EXPECT_EQ(contents(kept), theirs(30)) << c.name;
        EXPECT_EQ(contents(keptNext), theirs(31)) << c.name;
        EXPECT_FALSE(fs::exists(folder / "Quillmar.localConfiguration.backup")) << c.name;
    }

    // No copy can be made (the file system refuses every name beside the settings): their version stays,
    // at this save and later.
    fs::remove_all(folder);
    AnotherProgramDuringASave defaults(folder);
    defaults.refuse = [](const fs::path&, const fs::path& to) {
        return to.filename().string().starts_with(otherVersion.string());
    };
    MemoryLog log;
    SettingsStore store(defaults, log);
    store.load();
    store.save(mine);
    write(file, theirs(30));
    store.save(mine);
    store.save(mine);
    EXPECT_EQ(contents(file), theirs(30));
    EXPECT_EQ(entries(), std::vector<std::string>{"Quillmar.localConfiguration"});
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].message.find("could not be copied beside them"), std::string::npos);
}

// Whenever another program writes during a save, its version ends in the file or in a file of its own,
// with a log line: written as most programs save (a file renamed over the settings) or in place, and
// rewritten in place at the same size with the old modification time put back, as `cp -p` does. One that
// the save's swap brings out and the file system refuses to put back goes to a file of its own too, and
// the save counts.
TEST_F(FileUserDefaultsTest, AVersionAnotherProgramWritesDuringASaveIsNeverLost) {
    const fs::path file = folder / "Quillmar.localConfiguration";
    const fs::path kept = folder / otherVersion;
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
        EXPECT_TRUE(contents(kept) == theirs);
        EXPECT_TRUE(contents(file) == encoded(mine.gap));
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(!log.lines.empty() &&
                    log.lines[0].message.find("changed by another program") != std::string::npos &&
                    log.lines[0].message.find(kept.string()) != std::string::npos);
        EXPECT_EQ(entries(), (std::vector<std::string>{"Quillmar.localConfiguration",
                                                       "Quillmar.localConfiguration.other-version"}));
    }
}

// What an interrupted save leaves: a file under a temporary name, still write-only for its owner.
void leaveAsAnInterruptedSave(const fs::path& path, const std::string& bytes) {
    write(path, bytes);
    fs::permissions(path, fs::perms::owner_write);
}

// What a start's clean-up removes in `folder` as its owner without privileges: as root, which opens any
// file whatever its mode, in a child process that owns everything under `root` under an unprivileged id.
std::size_t removedWithoutPrivileges(const fs::path& root, const fs::path& folder) {
    if (::geteuid() != 0)
        return FileUserDefaults(folder).removeInterruptedSaves();
    const auto own = [&](uid_t id) {
        ::lchown(root.c_str(), id, id);
        for (const auto& entry : fs::recursive_directory_iterator(root))
            ::lchown(entry.path().c_str(), id, id);
    };
    constexpr uid_t nobody = 65534;
    own(nobody);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(255);
        ::_exit(
            static_cast<int>(std::min<std::size_t>(FileUserDefaults(folder).removeInterruptedSaves(), 254)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    own(0);
    return WIFEXITED(status) ? static_cast<std::size_t>(WEXITSTATUS(status)) : 255;
}

// Another instance sharing the folder (on another display) starts while a save runs, as the save's
// temporary file appears or just before its move: that file is not taken for a leftover, with or without
// files made without a name, while one an interrupted save left is removed, by its owner without
// privileges too. A file with other permissions under such a name is no save of ours (another program's
// version a swap brought out) and stays.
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

        leaveAsAnInterruptedSave(folder / ".Quillmar.localConfiguration.saving-a1B2c3", "left by a crash");
        write(folder / ".Quillmar.localConfiguration.saving-Z9y8X7", "another program's");
        EXPECT_EQ(removedWithoutPrivileges(root, folder), 1u);
        EXPECT_EQ(entries(), (std::vector<std::string>{".Quillmar.localConfiguration.saving-Z9y8X7",
                                                       "Quillmar.localConfiguration"}));
    }
}

// Settings written by a later version: this store cannot read them, so they must survive.
const std::string laterVersion = R"({"version":2,"preferences":{"margin":7}})";

// Stored settings that cannot be read are set aside under the backup key; then another program's version
// meets a save: saved before it (an editor saving by rename), or brought out by the save's swap and
// refused its way back, or refused every way, so that it can go nowhere (saving stops then, and the
// owner is told where it is). After a new start the user's unreadable bytes are still under the backup
// key, and the other version is in the file the log names, which the start's clean-up leaves.
TEST_F(FileUserDefaultsTest, UnreadableSettingsAndAnotherProgramsVersionBothOutlastANewStart) {
    using Status = SettingsStore::SavingStatus;
    const fs::path file = folder / "Quillmar.localConfiguration";
    const fs::path backup = folder / "Quillmar.localConfiguration.backup";
    const Preferences sample = testing::sampleSettings();
    const std::string mine = storedWithGap(sample, sample.gap);
    const std::string theirs = storedWithGap(sample, 99);
    const auto renameOver = [&] {
        write(folder / "elsewhere", theirs);
        fs::rename(folder / "elsewhere", file);
    };
    const auto refusedBack = [&](const fs::path& from, const fs::path& to) {
        return to == file && contents(from) == theirs;
    };
    const auto refusedEverywhere = [&](const fs::path& from, const fs::path&) {
        return contents(from) == theirs;
    };
    const struct {
        const char* name;
        bool beforeTheSave;
        std::function<bool(const fs::path&, const fs::path&)> refuse;
    } ways[] = {
        {"saved before the save", true, {}},
        {"brought out by the save's swap and refused its way back", false, refusedBack},
        {"brought out by the save's swap and refused every way", false, refusedEverywhere},
    };
    const std::pair<const char*, std::string> unreadable[] = {
        {"a trailing comma", R"({"version":1,"preferences":{"gap":3,}})"},
        {"a later version", laterVersion},
    };
    for (const auto& [what, bytes] : unreadable)
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(what) + ", " + way.name);
            fs::remove_all(folder);
            write(file, bytes);
            AnotherProgramDuringASave defaults(folder);
            MemoryLog log;
            SettingsStore store(defaults, log);
            std::vector<Status> statuses;
            store.onSavingStatus([&](const Status& status) { statuses.push_back(status); });
            EXPECT_EQ(store.load(), Preferences());
            if (way.beforeTheSave)
                renameOver();
            else
                defaults.beforeMove = renameOver;
            defaults.refuse = way.refuse;
            store.save(sample);

            const bool nowhere = !statuses.empty();
            const std::string at = nowhere ? statuses[0].file : (folder / otherVersion).string();
            if (nowhere) {
                const Status left{Status::Problem::otherVersionLeft, at, {}};
                EXPECT_EQ(statuses, std::vector{left});
                EXPECT_TRUE(isTemporaryFileName(fs::path(at).filename().string(), file.filename().string()));
                EXPECT_EQ(log.lines.back().level, LogLevel::error);
            }
            EXPECT_NE(log.lines.back().message.find(at), std::string::npos) << log.lines.back().message;
            if (nowhere)
                store.save(Preferences{}); // saving stopped
            EXPECT_TRUE(contents(file) == mine);

            MemoryLog startLog;
            FileUserDefaults restarted(folder);
            EXPECT_EQ(SettingsStore(restarted, startLog).load(), sample);
            EXPECT_EQ(contents(backup), bytes);
            EXPECT_TRUE(contents(at) == theirs);
            EXPECT_EQ(entries().size(), 3u);
        }
}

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
        std::string logged;          // part of the first log line; empty when nothing is logged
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
         "were moved to " + backup.string(),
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
             leaveAsAnInterruptedSave(folder / ".Quillmar.localConfiguration.saving-a1B2c3", "partial");
             leaveAsAnInterruptedSave(folder / ".Quillmar.localConfiguration.backup.saving-ZZZZZZ", "");
             leaveAsAnInterruptedSave(folder / ".saving-abcdef", "not ours");
             leaveAsAnInterruptedSave(folder / ".Quillmar.localConfiguration.saving-toolong", "not ours");
             write(folder / ".Quillmar.localConfiguration.saving-Q1w2E3", "another program's version");
         },
         false, true, "Removed 2 temporary file(s)",
         [&] {
             EXPECT_EQ(contents(file), changedBytes);
             EXPECT_EQ(entries(),
                       (std::vector<std::string>{".Quillmar.localConfiguration.saving-Q1w2E3",
                                                 ".Quillmar.localConfiguration.saving-toolong",
                                                 ".saving-abcdef", "Quillmar.localConfiguration"}));
         }},
        {"a link to settings kept with other dotfiles",
         [&] {
             write(linked, sampleBytes);
             leaveAsAnInterruptedSave(dotfiles / ".quillmar.json.saving-Q1w2E3", "partial");
             leaveAsAnInterruptedSave(dotfiles / ".other.saving-Q1w2E3", "not ours");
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
         false, true, "a link that does not lead to a file of the user's",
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
        if (c.logged.empty()) {
            EXPECT_TRUE(log.lines.empty());
        } else {
            ASSERT_FALSE(log.lines.empty());
            EXPECT_NE(log.lines[0].message.find(c.logged), std::string::npos) << log.lines[0].message;
        }
        c.check();
    }
}

// While alive, the folder takes no new file: immutable where the file system allows (root ignores
// permissions), else read-only.
struct LockedFolder {
    explicit LockedFolder(fs::path path) : folder(std::move(path)) {
        if (::geteuid() != 0) {
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            locked = true;
            return;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            locked = immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~LockedFolder() {
        if (!immutable) {
            fs::permissions(folder, fs::perms::owner_all);
            return;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    fs::path folder;
    bool locked = false;
    bool immutable = false;
};

// A save refused as a folder that takes no new file refuses it (as root too) is reported with the file and
// why, once; the next save that works clears it and is what a new start loads.
TEST_F(FileUserDefaultsTest, ASaveInAFolderThatTakesNoNewFileIsReportedUntilASaveWorks) {
    using Status = SettingsStore::SavingStatus;
    const std::string file = (folder / "Quillmar.localConfiguration").string();
    const Status refused{Status::Problem::refused, file, {UserDefaults::Refusal::Cause::denied, {}}};
    Preferences mine = testing::sampleSettings();
    FileUserDefaults defaults(folder);
    MemoryLog log;
    SettingsStore store(defaults, log);
    std::vector<Status> statuses;
    store.onSavingStatus([&](const Status& status) { statuses.push_back(status); });
    store.load();
    store.save(mine);
    {
        LockedFolder locked(folder);
        if (!locked.locked)
            GTEST_SKIP() << "this file system cannot make a folder immutable";
        mine.gap = 21;
        store.save(mine);
        mine.gap = 22;
        store.save(mine);
    }
    EXPECT_EQ(statuses, std::vector{refused});
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].message, "Settings not saved to " + file + ": permission denied.");
    mine.gap = 23;
    store.save(mine);
    EXPECT_EQ(statuses, (std::vector{refused, Status{}}));
    EXPECT_EQ(SettingsStore(defaults, log).load(), mine);
}

// A save whose last step the file system refuses, for any reason, is reported with the file and why, in
// the user's words where there are some; the next save that works clears it.
TEST_F(FileUserDefaultsTest, ARefusedSaveIsReportedByItsCauseUntilASaveWorks) {
    using Status = SettingsStore::SavingStatus;
    using Cause = UserDefaults::Refusal::Cause;
    const std::string file = (folder / "Quillmar.localConfiguration").string();
    const Preferences mine = testing::sampleSettings();
    const auto refused = [&](Cause cause, std::string description = {}) {
        return Status{Status::Problem::refused, file, {cause, std::move(description)}};
    };
    const struct {
        int error;
        Status status;
    } errors[] = {
        {EROFS, refused(Cause::readOnly)},
        {ENOSPC, refused(Cause::full)},
        {EDQUOT, refused(Cause::full)},
        {EACCES, refused(Cause::denied)},
        {EIO, refused(Cause::other, "Input/output error")},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.error);
        fs::remove_all(folder);
        AnotherProgramDuringASave defaults(folder);
        MemoryLog log;
        SettingsStore store(defaults, log);
        std::vector<Status> statuses;
        store.onSavingStatus([&](const Status& status) { statuses.push_back(status); });
        store.load();
        defaults.refusedWith = e.error;
        defaults.refuse = [](const fs::path&, const fs::path&) { return true; };
        store.save(mine);
        defaults.refuse = nullptr;
        store.save(mine);
        EXPECT_EQ(statuses, (std::vector{e.status, Status{}}));
        EXPECT_EQ(entries(), std::vector<std::string>{"Quillmar.localConfiguration"});
    }
}

} // namespace
} // namespace quillmar
