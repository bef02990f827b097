#include "platform/FileUserDefaults.hpp"

#include "models/SampleSettings.hpp"
#include "platform/Log.hpp"
#include "services/SettingsStore.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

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
    bool replace(const fs::path& temporary, const fs::path& destination) override {
        return !stop && FileUserDefaults::replace(temporary, destination);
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

} // namespace
} // namespace quillmar
