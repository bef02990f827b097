/*
 * Drives LinuxLoginItem against real files in a throwaway folder that serves as the user's
 * configuration home. The fixture points XDG_CONFIG_HOME at a config folder that does not exist
 * yet, so a test decides what is on disk before it registers, unregisters or asks for the status.
 * Written entries are read back through DesktopEntry and ExecLine, so the checks compare the
 * argument list a desktop would start, not the raw text. The variable belongs to the whole
 * process: it must be set before fromEnvironment is called, and it is put back afterwards.
 */
#include "platform/linux/LinuxLoginItem.hpp"

#include "platform/linux/DesktopEntry.hpp"
#include "platform/linux/ExecLine.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmar {
namespace {

namespace fs = std::filesystem;

// A temporary configuration home, set as XDG_CONFIG_HOME for the test's duration.
class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, which
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "quillmar-login-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Only named here, not created, so that a test can see what registering does when the
        // folders are missing.
        config = root / "config";
        // The value is copied into a string before setenv replaces it, because the pointer from
        // getenv may not outlive that change.
        if (const char* value = std::getenv("XDG_CONFIG_HOME"))
            saved = value;
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    // A variable that was unset before is removed again, not left as an empty string, so later
    // tests in the process see the environment unchanged.
    void TearDown() override {
        if (saved)
            ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root);
    }

    fs::path entry() const { return config / "autostart" / LinuxLoginItem::entryName; }

    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string read(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The program the entry starts, read back as a desktop reads it.
    std::vector<std::string> startedArguments() const {
        // An entry that does not parse or has no Exec line gives an empty list, which matches no
        // expected command, so the comparison in the test fails.
        const auto parsed = DesktopEntry::parse(read(entry()));
        if (!parsed || !parsed->exec)
            return {};
        return ExecLine::split(*parsed->exec).arguments;
    }

    fs::path root, config;
    std::optional<std::string> saved;
};

TEST_F(LoginItemTest, RegisteringWritesTheEntryForThisProgramAndUnregisteringRemovesIt) {
    fs::create_directories(config / "autostart");
    // The temporary stream is closed at the end of the statement, so the neighbouring entry is on
    // disk before the login item is created.
    std::ofstream(config / "autostart" / "other.desktop") << "[Desktop Entry]\n";
    LinuxLoginItem item = LinuxLoginItem::fromEnvironment();
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    // The link names the running binary, so the expected program is the test executable itself,
    // with no further arguments.
    EXPECT_EQ(startedArguments(), std::vector<std::string>{fs::read_symlink("/proc/self/exe").string()});
    struct stat info {};
    ASSERT_EQ(::stat(entry().c_str(), &info), 0);
    // st_mode also carries the file type; the mask leaves only the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(item.registerItem(), std::nullopt); // again: replaced, still one entry

    EXPECT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_EQ(item.unregisterItem(), std::nullopt); // nothing to remove is no failure
    // Nothing else in the folder was touched, and no temporary file is left.
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(config / "autostart"))
        names.push_back(file.path().filename().string());
    // A directory iterator promises no order, which does not matter while a single name is
    // expected.
    EXPECT_EQ(names, std::vector<std::string>{"other.desktop"});
}

TEST_F(LoginItemTest, MakesTheMissingFoldersOwnerOnly) {
    LinuxLoginItem item = LinuxLoginItem::fromEnvironment();
    ASSERT_EQ(item.registerItem(), std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat(config.c_str(), &info), 0);
    // Both levels are missing at the start, so registering has to create config as well as
    // autostart, and each is checked.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((config / "autostart").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(LoginItemTest, QuotesAnExecutablePathThatAShellWouldSplitOrExpand) {
    // In an Exec line a percent sign starts a field code, and a backslash is an escape both in the
    // entry's strings and inside quotes, so these characters must survive two layers of reading.
    // The slash in each name also makes a subfolder with such characters.
    for (const std::string name :
         {"My Apps/quillmar", "it's \"$HOME\" 100% `x`/quillmar", "back\\slash/quillmar"}) {
        SCOPED_TRACE(name);
        const fs::path program = root / "bin" / name;
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "";
        // Built from an explicit folder and program instead of the environment. The folder is the
        // one entry() looks in, and each round replaces the entry of the round before.
        LinuxLoginItem item(config / "autostart", program);
        ASSERT_EQ(item.registerItem(), std::nullopt);
        EXPECT_EQ(startedArguments(), std::vector<std::string>{program.string()});
    }
}

TEST_F(LoginItemTest, StatusFollowsTheFile) {
    LinuxLoginItem item = LinuxLoginItem::fromEnvironment();
    // Opening an output stream creates a file but not its parent folders.
    fs::create_directories(entry().parent_path());
    // The hand-written entry starts plain quillmar, not this executable's path, and still counts
    // as enabled: the status does not depend on who wrote the entry.
    const struct {
        const char* name;
        std::function<void()> make;
        LoginItemStatus status;
    } cases[] = {
        {"written by hand",
         [&] { std::ofstream(entry()) << "[Desktop Entry]\nType=Application\nExec=quillmar\n"; },
         LoginItemStatus::enabled},
        {"hidden by the user",
         [&] { std::ofstream(entry()) << "[Desktop Entry]\nExec=quillmar\nHidden=true\n"; },
         LoginItemStatus::notRegistered},
        {"no entry group", [&] { std::ofstream(entry()) << "garbage\n"; }, LoginItemStatus::notRegistered},
        {"a folder", [&] { fs::create_directory(entry()); }, LoginItemStatus::notRegistered},
        {"removed by hand", [] {}, LoginItemStatus::notRegistered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away a file or a folder and accepts a missing one, so the last case, whose step
        // does nothing, really runs without an entry.
        fs::remove_all(entry());
        c.make();
        EXPECT_EQ(item.status(), c.status);
    }
    // A hidden entry is replaced by a registration.
    fs::remove_all(entry());
    std::ofstream(entry()) << "[Desktop Entry]\nHidden=true\n";
    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

TEST_F(LoginItemTest, FailuresAreDescribedAndChangeNothing) {
    // The autostart folder's place is taken by a file.
    fs::create_directories(config);
    // A plain file now holds the name autostart, so no folder can be created there.
    std::ofstream(config / "autostart") << "not a folder";
    LinuxLoginItem blocked = LinuxLoginItem::fromEnvironment();
    const auto failure = blocked.registerItem();
    ASSERT_TRUE(failure);
    // Only the folder's name is required, which leaves the wording of the message free to change.
    EXPECT_NE(failure->find("autostart"), std::string::npos) << *failure;
    EXPECT_EQ(blocked.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(read(config / "autostart"), "not a folder");

    // An entry that is a folder cannot be removed.
    fs::remove(config / "autostart");
    // The inner folder matters: an empty folder could be deleted by a plain remove, one with
    // content cannot.
    fs::create_directories(entry() / "inside");
    // The result is an optional error text, so true means that the removal failed.
    EXPECT_TRUE(blocked.unregisterItem());
    EXPECT_TRUE(fs::is_directory(entry() / "inside"));

    // Without the program's own file there is nothing to start.
    LinuxLoginItem lost(config / "autostart", std::nullopt);
    EXPECT_EQ(lost.status(), LoginItemStatus::notFound);
    EXPECT_TRUE(lost.registerItem());

    // Without any configuration folder.
    LinuxLoginItem homeless(LinuxLoginItem::autostartFolder("relative", nullptr), root / "bin");
    EXPECT_EQ(homeless.status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(homeless.registerItem());
    EXPECT_EQ(homeless.unregisterItem(), std::nullopt);
}

TEST(LoginItemFolder, FollowsTheXdgRules) {
    EXPECT_EQ(LinuxLoginItem::autostartFolder("/cfg", "/home/u"), fs::path("/cfg/autostart"));
    // A relative value is treated like an unset one: cfg with /home/u gives
    // /home/u/.config/autostart, not cfg/autostart.
    EXPECT_EQ(LinuxLoginItem::autostartFolder("cfg", "/home/u"), fs::path("/home/u/.config/autostart"));
    EXPECT_EQ(LinuxLoginItem::autostartFolder(nullptr, "/home/u"), fs::path("/home/u/.config/autostart"));
    EXPECT_EQ(LinuxLoginItem::autostartFolder(nullptr, nullptr), std::nullopt);
}

} // namespace
} // namespace quillmar
