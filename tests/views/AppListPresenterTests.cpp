/*
 * Checks the functions behind the application lists without any widget: comparing texts, trimming
 * what was typed, adding to and removing from a list, and building the menu of running
 * applications. Adding and removing return a new list for the caller to store, and both treat
 * canonically equal texts as one entry while keeping case apart.
 */
#include "views/settings/AppListPresenter.hpp"
#include "views/settings/TextOrder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar {
namespace {

using List = std::vector<std::string>;

// The order is by code point: é is 233 and f is 102, so é does not come before f. U+FF21 comes
// before U+1F600, although in UTF-16 the latter starts with the smaller unit D83D.
TEST(TextOrder, ScalarOrderOfComposedFormsWithoutLocaleOrCaseFolding) {
    const struct {
        const char* a;
        const char* b;
        bool precedes;
        bool same;
    } cases[] = {
        {"Zed", "alpha", true, false},
        {"B", "a", true, false},
        {"a", "B", false, false},
        {"", "a", true, false},
        {"e\u0301", "\u00E9", false, true}, // decomposed and composed é are one text
        {"\u00E9", "f", false, false},
        {"\uFF21", "\U0001F600", true, false}, // by scalar value, not by UTF-16 unit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textPrecedes(c.a, c.b), c.precedes) << c.a << " / " << c.b;
        EXPECT_EQ(sameText(c.a, c.b), c.same) << c.a << " / " << c.b;
    }
}

TEST(AppListPresenter, TypedTextIsTrimmedAndWhiteSpaceCannotBeAdded) {
    EXPECT_EQ(trimmedText("  org.gnome.Nautilus\n"), "org.gnome.Nautilus");
    EXPECT_EQ(trimmedText("\t XTerm \r\n"), "XTerm");
    for (const char* draft : {"", "   ", " \n\t"})
        EXPECT_FALSE(canAddTyped(draft)) << '"' << draft << '"';
    EXPECT_TRUE(canAddTyped(" x\n"));
}

// No value means that the text is already listed and there is nothing to store. Blank text is not
// refused at this level, as the last case shows: that is left to canAddTyped.
TEST(AppListPresenter, AddAppendsOnlyWhatIsNotListed) {
    const List list{"XTerm", "caf\u00E9"};
    EXPECT_EQ(withBundle(list, "Firefox"), (List{"XTerm", "caf\u00E9", "Firefox"}));
    EXPECT_EQ(withBundle(list, "xterm"), (List{"XTerm", "caf\u00E9", "xterm"})); // case counts
    EXPECT_EQ(withBundle(list, "XTerm"), std::nullopt);
    EXPECT_EQ(withBundle(list, "cafe\u0301"), std::nullopt); // canonically equal
    EXPECT_EQ(withBundle({}, ""), (List{""}));
}

TEST(AppListPresenter, RemoveTakesEveryEqualEntryAndKeepsTheRest) {
    EXPECT_EQ(withoutBundle({"a", "XTerm", "b", "XTerm", "xterm"}, "XTerm"), (List{"a", "b", "xterm"}));
    EXPECT_EQ(withoutBundle({"caf\u00E9", "x"}, "cafe\u0301"), (List{"x"}));
    EXPECT_EQ(withoutBundle({"x"}, "y"), (List{"x"}));
}

// Only the regular policy passes, which drops 3 and 4, and 5 falls out for want of an identifier.
// Entries are not merged by identifier, so both Firefox processes stay, each with its own pid.
TEST(AppListPresenter, RunningMenuKeepsRegularAppsWithAnIdentifierSortedByName) {
    const auto app = [](std::int32_t pid, std::optional<std::string> bundle, std::optional<std::string> name,
                        ActivationPolicy policy = ActivationPolicy::regular) {
        RunningApplication made;
        made.pid = pid;
        made.bundleIdentifier = std::move(bundle);
        made.localizedName = std::move(name);
        made.activationPolicy = policy;
        return made;
    };
    const std::vector<RunningApplication> running{
        app(1, "org.gnome.Terminal", "terminal"),
        app(2, "Firefox", "Firefox"),
        app(3, "panel", "Panel", ActivationPolicy::accessory),
        app(4, "daemon", "Daemon", ActivationPolicy::prohibited),
        app(5, std::nullopt, "Anonymous"),
        app(6, "zzz.nameless", std::nullopt),
        app(7, "Firefox", "Firefox"), // a second process of one application
        app(8, "Emacs", "Emacs"),
    };
    const std::vector<RunningMenuItem> expected{
        {6, "zzz.nameless", "zzz.nameless"}, // sorted as the empty name, shown by identifier
        {8, "Emacs", "Emacs"},
        {2, "Firefox", "Firefox"},
        {7, "Firefox", "Firefox"},
        {1, "terminal", "org.gnome.Terminal"}, // lower case after every upper-case name
    };
    EXPECT_EQ(runningMenu(running), expected);
}

} // namespace
} // namespace quillmar
