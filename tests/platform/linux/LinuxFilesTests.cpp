/*
 * Checks reading and writing of files on the real file system, in a temporary folder made anew for
 * each test. Writes must replace a file whole or leave it alone, and a guarded write must also
 * notice a change made by someone else. Some tests pass their own MoveStep, the function that
 * carries out each move, to make a chosen kind of move fail. Reads must turn down whatever is not
 * a regular file of bounded size.
 */
#include "platform/AtomicFile.hpp"
#include "platform/linux/LinuxFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmar {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so it needs a writable string rather than a
        // literal.
        std::string pattern = (fs::temp_directory_path() / "quillmar-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    // Reads through a plain stream, so that a write is not judged only by the reading code under
    // test.
    static std::string read(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& file : fs::directory_iterator(root))
            found.push_back(file.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted for comparing.
        // Listing the whole folder also reveals any temporary file left behind.
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path root;
    LinuxFiles files;
};

TEST_F(FilesTest, WritesANewFileOwnerOnlyAndReplacesAnOldOneWhole) {
    const fs::path path = root / "Quillmar Settings.json";
    EXPECT_EQ(files.write(path, "first"), std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(files.write(path, "second, longer"), std::nullopt);
    EXPECT_EQ(files.read(path), (FileRead{"second, longer", std::nullopt}));
    EXPECT_EQ(names(), std::vector<std::string>{"Quillmar Settings.json"});
}

TEST_F(FilesTest, AFailedWriteLeavesTheTargetAsItWasAndNoTemporaryFile) {
    const fs::path kept = root / "kept.json";
    std::ofstream(kept) << "old";
    // Stopped just before the rename, as a crash there would.
    const auto stopped = writeAtomically(kept, "new", [](const fs::path& from, const fs::path& to, Move how) {
        // Only Move::naming is passed on to moveFile; any other move fails without touching the
        // disk, so "new" never reaches the target.
        return how == Move::naming && moveFile(from, to, how);
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(read(kept), "old");

    // A file cannot be renamed over a folder, so this write fails at its last step, with its bytes
    // already prepared.
    fs::create_directory(root / "folder");
    const auto overFolder = files.write(root / "folder", "bytes");
    ASSERT_TRUE(overFolder);
    EXPECT_FALSE(overFolder->description.empty());
    EXPECT_TRUE(fs::is_directory(root / "folder"));

    const auto nowhere = files.write(root / "missing" / "x.json", "bytes");
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nowhere->description, "No such file or directory");
    // One listing covers all three failed writes: had any left a temporary file in root, it would
    // appear here.
    EXPECT_EQ(names(), (std::vector<std::string>{"folder", "kept.json"}));
}

// Where the file system can neither swap files, refuse to replace one nor make one without a name (as on
// some network file systems), a guarded write still checks its target last thing before a plain rename.
TEST_F(FilesTest, WithoutSwapsAGuardedWriteChecksJustBeforeItsRename) {
    const fs::path file = root / "settings";
    // Sets errno as a failed system call would, since the caller can learn from it why a move was
    // refused.
    const MoveStep plainOnly = [](const fs::path& from, const fs::path& to, Move how) {
        if (how != Move::replacing) {
            errno = EINVAL;
            return false;
        }
        return moveFile(from, to, how);
    };
    using Outcome = GuardedWrite::Outcome;

    // An empty identity in Expected means that no file should be there yet. The identity returned
    // by each write is what the next one expects, which chains the three writes together.
    const GuardedWrite first = writeUnlessChanged(file, "first", Expected{std::nullopt, {}}, plainOnly);
    ASSERT_EQ(first.outcome, Outcome::written);
    EXPECT_EQ(first.identity, identityOf(file));

    const GuardedWrite second = writeUnlessChanged(file, "second", Expected{first.identity, {}}, plainOnly);
    ASSERT_EQ(second.outcome, Outcome::written);
    EXPECT_EQ(read(file), "second");

    // Changes the file behind the writer's back, after the second write's identity was taken. The
    // third write must then give up and leave this text in place.
    std::ofstream(file) << "theirs, longer";
    const GuardedWrite third = writeUnlessChanged(file, "third", Expected{second.identity, {}}, plainOnly);
    EXPECT_EQ(third.outcome, Outcome::changedElsewhere);
    EXPECT_EQ(read(file), "theirs, longer");
    EXPECT_EQ(names(), std::vector<std::string>{"settings"});
}

TEST_F(FilesTest, ReadsOnlyWholeRegularFilesWithinTheLimit) {
    std::ofstream(root / "plain") << "text";
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none, so a
    // reader that opened it would hang the test.
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    fs::create_symlink(root / "plain", root / "link");
    fs::create_symlink(root / "gone", root / "dangling");
    // One byte over the limit, the smallest size that must be refused.
    std::ofstream(root / "huge") << std::string(Files::maximumSize + 1, 'x');

    const auto refused = [](std::string why) { return FileRead{{}, FileError{std::move(why)}}; };
    const struct {
        fs::path path;
        FileRead expected;
    } cases[] = {
        {root / "plain", {"text", std::nullopt}},
        {root / "link", {"text", std::nullopt}},
        {root / "fifo", refused("not a regular file")}, // returns at once: never opened
        {root / "dangling", refused("a link that leads nowhere")},
        {root / "huge", refused("larger than " + std::to_string(Files::maximumSize) + " bytes")},
        {root, refused("not a regular file")},
        {root / "absent", refused("No such file or directory")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files.read(c.path), c.expected) << c.path;
    // An absent path and a dangling link both fail to read, but only the first counts as missing:
    // at the second, something does exist under that name.
    EXPECT_TRUE(readRegularFile(root / "absent", 10).missing);
    EXPECT_FALSE(readRegularFile(root / "dangling", 10).missing);
}

} // namespace
} // namespace quillmar
