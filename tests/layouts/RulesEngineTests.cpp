/*
 * Checks how a placement rule is chosen for a window and how title text is compared without regard
 * to case. The choice depends on the bundle, the enabled flag and the title match, and the title
 * match depends on the locale. The tests follow that chain from plain rule lists, through a locale
 * given by hand and one read from environment variables, down to the comparison itself across many
 * scripts.
 */
#include "layouts/RulesEngine.hpp"
#include "models/Localizer.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// The rule gets neither display nor region, since choosing a rule is separate from what it does to
// the window.
PlacementRule makeRule(std::string bundle, std::string titleContains, bool enabled = true) {
    PlacementRule rule;
    rule.bundle = std::move(bundle);
    rule.titleContains = std::move(titleContains);
    rule.enabled = enabled;
    return rule;
}

// Only the two fields that the choice is tested on are set; the rest keep their defaults.
ManagedWindow makeWindow(std::string bundle, std::string title) {
    ManagedWindow window;
    window.bundle = std::move(bundle);
    window.title = std::move(title);
    return window;
}

TEST(RulesEngine, ChoosesTheRuleForTheWindow) {
    const PlacementRule app = makeRule("X", "");
    const PlacementRule mail = makeRule("X", "Mail");
    const PlacementRule inbox = makeRule("X", "Inbox");
    const PlacementRule lowerMail = makeRule("X", "mail");
    const PlacementRule disabledApp = makeRule("X", "", false);
    const PlacementRule disabledMail = makeRule("X", "Mail", false);
    const PlacementRule otherCase = makeRule("x", "");
    const PlacementRule otherApp = makeRule("Y", "Mail");

    // Expected points at one of the rules above, which outlive the table, or is null when no rule
    // may be chosen. The list holds copies, so the test compares values and not addresses.
    struct Case {
        const char* name;
        std::vector<PlacementRule> rules;
        std::string title;
        const PlacementRule* expected;
    };
    const std::vector<Case> cases = {
        {"title rule beats an earlier app rule", {app, mail}, "Inbox – Mail", &mail},
        {"app rule when no title matches", {app, mail}, "Notes", &app},
        {"first of two title rules", {mail, inbox}, "Inbox – Mail", &mail},
        {"title text ignores case", {lowerMail}, "MAIL", &lowerMail},
        {"disabled rule alone gives none", {disabledApp}, "Notes", nullptr},
        {"disabled title rule is skipped", {disabledMail, app}, "Mail", &app},
        {"bundle compares case-sensitively", {otherCase}, "Notes", nullptr},
        {"other bundle's title rule", {otherApp}, "Mail", nullptr},
        {"no rules", {}, "Mail", nullptr},
    };
    for (const Case& c : cases) {
        const auto chosen = RulesEngine::rule(makeWindow("X", c.title), c.rules);
        if (c.expected == nullptr) {
            EXPECT_FALSE(chosen.has_value()) << c.name;
        } else {
            // This has to be an ASSERT, because the next line dereferences the result and must not
            // run when it is empty.
            ASSERT_TRUE(chosen.has_value()) << c.name;
            EXPECT_EQ(*chosen, *c.expected) << c.name;
        }
    }
}

TEST(RulesEngine, TurkishLocaleFoldsTheDottedAndDotlessI) {
    const PlacementRule rule = makeRule("X", "kırmızı");
    EXPECT_FALSE(RulesEngine::rule(makeWindow("X", "KIRMIZI"), {rule}).has_value());
    EXPECT_TRUE(RulesEngine::rule(makeWindow("X", "KIRMIZI"), {rule}, "tr_TR.UTF-8").has_value());
}

// The user's locale as the program reads it from the environment reaches the rule choice.
TEST(RulesEngine, TheUsersLocaleFromTheEnvironmentChoosesTheFolding) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool matches; // "ısparta" in a window titled "ISPARTA"
    };
    // LC_ALL outranks the other two variables: en_US there defeats a Turkish LC_COLLATE, and
    // C.UTF-8 there hides a Turkish LANG. With no variable set, the folding is not Turkish.
    const Case cases[] = {
        {{{"LANG", "tr_TR.UTF-8"}}, true},
        {{{"LANG", "en_US.UTF-8"}}, false},
        {{{"LC_ALL", "tr_TR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, true},
        {{{"LC_ALL", ""}, {"LC_COLLATE", "tr_TR"}, {"LANG", "en_US.UTF-8"}}, true},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LC_COLLATE", "tr_TR"}}, false},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "tr_TR.UTF-8"}}, false},
        {{}, false},
    };
    const PlacementRule rule = makeRule("X", "ısparta");
    for (const Case& c : cases) {
        // The lambda answers like getenv, with null for an unset name. The pointer it returns
        // belongs to the case's own map, which stays alive for the whole iteration.
        const Localizer localizer(userLocale([&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        }));
        EXPECT_EQ(RulesEngine::rule(makeWindow("X", "ISPARTA"), {rule}, localizer.locale()).has_value(),
                  c.matches)
            << testing::PrintToString(c.environment);
    }
}

TEST(RulesEngine, ContainsIgnoringCase) {
    // The test asks whether text contains part, so the order matters: a part longer than the text,
    // as in the Notes row, fails.
    struct Case {
        const char* text;
        const char* part;
        const char* locale;
        bool expected;
    };
    // Folding may change the length, as ß becomes ss, so the comparison cannot go byte by byte or
    // letter by letter. The rows with malformed bytes split their literals because a hex escape
    // takes in every hex digit that follows, and the b would become part of it.
    const Case cases[] = {
        {"Inbox – Mail", "mail", "", true},
        {"Ärger im Büro", "äRGER IM BÜRO", "", true},
        {"STRASSE", "straße", "de_DE", true},
        {"ΣΟΦΊΑ", "σοφία", "el_GR", true},
        {"ΟΔΟΣ", "οδος", "", true}, // final sigma
        {"Отчёт.docx", "ОТЧЁТ", "ru_RU.UTF-8", true},
        {"ISTANBUL", "istanbul", "", true},
        {"ISTANBUL", "istanbul", "tr-TR", false},
        {"İSTANBUL", "istanbul", "az", true},
        {"ŞİŞLİ", "şişli", "tr", true},
        {"DİYARBAKIR", "diyarbakır", "tr_TR.UTF-8", true},
        {"DİYARBAKIR", "diyarbakır", "en_US.UTF-8", false},
        {"Thư mới – Ư", "THƯ MỚI", "vi_VN", true},            // Vietnamese horned letters
        {"Ὀδύσσεια", "ὀΔΎΣΣΕΙΑ", "el", true},                 // Greek with breathings
        {"ᾼ", "αι", "", true},                                // full fold of a Greek letter with iota
        {"ꙖЗЫКЪ", "ꙗзыкъ", "", true},                         // Cyrillic extensions
        {"ᲀ", "В", "", true},                               // an old Cyrillic form of ve
        {"ᲛᲗᲐᲕᲠᲣᲚᲘ", "მთავრული", "ka", true}, // Georgian capitals
        {"ᏣᎳᎩ", "ꮳꮃꭹ", "", true},                       // Cherokee, whose fold is upper case
        {"𐐔𐐯𐑅𐐨𐑉𐐯𐐻", "𐐼𐐯𐑅𐐨𐑉𐐯𐐻", "", true},                     // Deseret, beyond 16 bits
        {"STRAẞE", "strasse", "", true},
        {"Café", "CAFE\u0301", "", false}, // precomposed and decomposed accents stay apart
        {"Notes", "", "", true},
        {"", "", "", true},
        {"Notes", "Notes and more", "", false},
        {"a\xFF"
         "b",
         "\xFF"
         "B",
         "", true}, // a malformed byte matches only itself
        {"a\xFF"
         "b",
         "\xFE"
         "b",
         "", false},
        {"caf\xC3", "CAF\xC3", "", true}, // truncated sequence at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(RulesEngine::containsIgnoringCase(c.text, c.part, c.locale), c.expected)
            << c.text << " / " << c.part << " / " << c.locale;
}

} // namespace
} // namespace quillmar
