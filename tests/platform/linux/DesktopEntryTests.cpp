/*
 * Checks the way from a desktop file's text to an application that can be started.
 * DesktopEntry::parse reads the keys, applicationEntry then either accepts the entry or gives a
 * refusal, and DesktopFiles supplies the file's id and the folders to search. No test here touches
 * the disk: entries are written inline, and the check for installed programs is a lambda over a
 * fixed set.
 */
#include "platform/linux/ApplicationEntry.hpp"
#include "platform/linux/DesktopEntry.hpp"
#include "platform/linux/DesktopFiles.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillmar {
namespace {

TEST(DesktopEntry, ReadsOnlyTheFirstDesktopEntryGroup) {
    // One text holds several traps: a line ending in \r\n, spaces around an equals sign, a
    // translated Name[de] that must not replace Name, a second Exec that loses to the first, and a
    // line without any key. The C++ literal \\s is \s in the file, which parsing turns into a
    // space.
    const auto entry = DesktopEntry::parse("# a comment\n"
                                           "[Desktop Entry]\r\n"
                                           "Type = Application\n"
                                           "Name=Editor\n"
                                           "Name[de]=Bearbeiter\n"
                                           "Exec=editor\\s--new %U\n"
                                           "Exec=second-exec-ignored\n"
                                           "TryExec=editor\n"
                                           "StartupWMClass=Editor\n"
                                           "Icon=org.example.editor\n"
                                           "Terminal=false\n"
                                           "not a key line\n"
                                           "\n"
                                           "[Desktop Action Wipe]\n"
                                           "Exec=rm -rf /\n"
                                           "Hidden=true\n"
                                           "[Desktop Entry]\n"
                                           "Terminal=true\n");
    ASSERT_TRUE(entry);
    // The two booleans are hidden and then terminal. Both would be true if the action group or the
    // second [Desktop Entry] group were read as well.
    EXPECT_EQ(*entry, (DesktopEntry{"Application", "Editor", "editor --new %U", "editor", "Editor", false,
                                    false, "org.example.editor"}));

    // Type and Exec are present, but outside a [Desktop Entry] group they do not count.
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Action x]\nType=Application\nExec=app\n"));
    EXPECT_FALSE(DesktopEntry::parse(""));
    // Booleans are the words "true" and "false"; anything else is false.
    EXPECT_TRUE(DesktopEntry::parse("[Desktop Entry]\nHidden=true\n")->hidden);
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nHidden=1\n")->hidden);
}

TEST(DesktopEntry, LeavesOutWhatMayNotBeStarted) {
    const DesktopEntry usable{"Application", "Editor", "editor %U", "editor",
                              std::nullopt,  false,    false,       "/opt/editor/editor.png"};
    // Stands in for the real program search, so the verdicts do not depend on what the machine has
    // installed. It holds a bare name and an absolute path because TryExec may be either.
    const std::set<std::string, std::less<>> installedPrograms{"editor", "/opt/editor/bin/editor"};
    const ProgramTest installed = [&](std::string_view program) {
        return installedPrograms.contains(program);
    };

    // The usable entry comes through with its command line split: "editor %U" becomes the single
    // argument "editor", as the field code is dropped. The id and path are the ones passed in, and
    // the icon is copied from the entry.
    const auto accepted =
        applicationEntry(usable, "org.example.Editor", "/a/org.example.Editor.desktop", installed);
    ASSERT_TRUE(accepted.application);
    EXPECT_EQ(*accepted.application, (InstalledApplication{"org.example.Editor",
                                                           "Editor",
                                                           {"editor"},
                                                           "/a/org.example.Editor.desktop",
                                                           "/opt/editor/editor.png"}));

    // Each row differs from a usable entry in one point. An empty {} in the TryExec place means
    // the key is absent, which is no reason to refuse: in "TryExec absolute" the key is there and
    // its program is installed, so that row is the one accepted.
    const struct {
        std::string_view what;
        DesktopEntry entry;
        bool accepted;
    } cases[] = {
        {"a link", {"Link", "Editor", "editor", {}, {}, false, false}, false},
        {"no type", {"", "Editor", "editor", {}, {}, false, false}, false},
        {"hidden", {"Application", "Editor", "editor", {}, {}, true, false}, false},
        {"in a terminal", {"Application", "Editor", "editor", {}, {}, false, true}, false},
        {"TryExec missing", {"Application", "Editor", "editor", "gone", {}, false, false}, false},
        {"TryExec absolute",
         {"Application", "Editor", "editor", "/opt/editor/bin/editor", {}, false, false},
         true},
        {"no Exec", {"Application", "Editor", std::nullopt, {}, {}, false, false}, false},
        {"odd quoting", {"Application", "Editor", "editor \"x", {}, {}, false, false}, false},
        {"a shell line", {"Application", "Editor", "sh -c editor;reboot", {}, {}, false, false}, false},
    };
    for (const auto& c : cases) {
        const auto verdict = applicationEntry(c.entry, "id", "/a/id.desktop", installed);
        // An application and a refusal exclude each other: whatever is not accepted must say why,
        // and an accepted entry must have no refusal text.
        EXPECT_EQ(verdict.application.has_value(), c.accepted) << c.what;
        EXPECT_EQ(verdict.refusal.empty(), c.accepted) << c.what;
    }
}

TEST(DesktopFiles, IdsAndFolders) {
    // The id is the path below the applications folder without its .desktop ending, with each
    // slash turned into a dash. A name that does not end that way, or has nothing before the
    // ending, has no id.
    EXPECT_EQ(desktopFileId("org.example.Editor.desktop"), "org.example.Editor");
    EXPECT_EQ(desktopFileId("kde4/konsole.desktop"), "kde4-konsole");
    EXPECT_EQ(desktopFileId("a/b/c.desktop"), "a-b-c");
    EXPECT_EQ(desktopFileId("editor.desktop.bak"), std::nullopt);
    EXPECT_EQ(desktopFileId(".desktop"), std::nullopt);
    EXPECT_EQ(desktopFileId("mimeinfo.cache"), std::nullopt);

    using Folders = std::vector<std::filesystem::path>;
    // The arguments are the user's data folder, the colon-separated system data folders and the
    // home folder. The user's folder comes first in the result, which gives it precedence in a
    // search.
    EXPECT_EQ(applicationFolders(nullptr, nullptr, "/home/u"),
              (Folders{"/home/u/.local/share/applications", "/usr/local/share/applications",
                       "/usr/share/applications"}));
    // Split at the colons, the list gives /x, relative, an empty piece and /y/; the middle two are
    // dropped, and the trailing slash of /y/ is not doubled.
    EXPECT_EQ(applicationFolders("/data", "/x:relative::/y/", "/home/u"),
              (Folders{"/data/applications", "/x/applications", "/y/applications"}));
    // Empty and relative values fall back to the defaults for the user's folder.
    EXPECT_EQ(applicationFolders("relative", "", "/home/u"),
              (Folders{"/home/u/.local/share/applications", "/usr/local/share/applications",
                       "/usr/share/applications"}));
    // Without a data folder or a home there is nothing to build the user's folder from, so only
    // the system folder is left.
    EXPECT_EQ(applicationFolders(nullptr, "/x", nullptr), (Folders{"/x/applications"}));
}

} // namespace
} // namespace quillmar
