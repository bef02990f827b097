/*
 * Pins down the JSON text that settings and their nested records are stored as, in both
 * directions. Writing is checked for round trips, key order, number format and failures that name
 * the offending field. Reading follows two policies: a nested record such as a zone or rule is
 * read whole or rejected, while the top-level settings object falls back to defaults key by key.
 * Small helpers build JSON fragments that the tests complete, and text() unwraps each successful
 * write before it is compared or read back.
 */
#include "models/StoredForm.hpp"

#include "models/DefaultLayouts.hpp"
#include "models/SampleSettings.hpp"
#include "models/ShortcutAction.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>

namespace quillmar {
namespace {

using StoredForm::decode;
using StoredForm::encode;

// Unwraps an encoding so that it can stand inside a larger expression. EXPECT_TRUE records the
// failure message without ending the test, and the empty string returned in that case makes the
// caller's comparison or parse fail instead of reading an absent value.
std::string text(const StoredForm::Encoded& encoded) {
    EXPECT_TRUE(encoded.text.has_value()) << encoded.failure;
    return encoded.text.value_or("");
}

// Lists the top-level keys only. ordered_json keeps members in the order of the text, where plain
// nlohmann::json would sort them by name and hide a change of order. Text that is not JSON makes
// parse throw.
std::vector<std::string> keysOf(const std::string& json) {
    std::vector<std::string> keys;
    const auto object = nlohmann::ordered_json::parse(json);
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST(StoredForm, SettingsRoundTripThroughEveryForm) {
    // One instance serves all comparisons below, because sampleSettings draws random UUIDs and a
    // second call would give an unequal record.
    const Preferences sample = testing::sampleSettings();
    EXPECT_EQ(decode<Preferences>(text(encode(sample))), sample);
    for (auto style : {StoredForm::EnvelopeStyle::compact, StoredForm::EnvelopeStyle::prettySorted})
        EXPECT_EQ(StoredForm::decodeEnvelope(text(StoredForm::encodeEnvelope(sample, style))), sample);
    // Default settings survive as well because offeredDefaults is written even when nobody changed
    // it. If it were left out, reading would fill in originalDefaultIDs.
    EXPECT_EQ(decode<Preferences>(text(encode(Preferences()))), Preferences());
}

TEST(StoredForm, SettingsKeysAreWrittenInDeclarationOrderAndAbsentOptionalsLeftOut) {
    const std::vector<std::string> all{"showMenu",         "showDock",        "startTiling",
                                       "restoreAtLaunch",  "dragEnabled",     "thirds",
                                       "customDrag",       "dragModifier",    "threshold",
                                       "sensitivity",      "opacity",         "animate",
                                       "activationDelay",  "overlayTint",     "appearance",
                                       "layout",           "displayLayouts",  "gap",
                                       "margin",           "ratio",           "excluded",
                                       "floating",         "floatingWindows", "rules",
                                       "layouts",          "workspaces",      "namedGroups",
                                       "defaultWorkspace", "shortcuts",       "stackPreviews",
                                       "previewDelay",     "previewSize",     "stackReveal",
                                       "offeredDefaults"};
    EXPECT_EQ(keysOf(text(encode(testing::sampleSettings()))), all);

    // Of the 34 keys only these two belong to optionals of the settings record itself, so default
    // settings write the other 32 in the same relative order.
    auto withoutOptionals = all;
    std::erase(withoutOptionals, "namedGroups");
    std::erase(withoutOptionals, "defaultWorkspace");
    const std::string plain = text(encode(Preferences()));
    EXPECT_EQ(keysOf(plain), withoutOptionals);
    // The search covers the whole text, so absent optionals inside the default layouts must be
    // left out too, not written as null. It relies on no default string containing those four
    // letters.
    EXPECT_EQ(plain.find("null"), std::string::npos);

    Preferences emptyGroups;
    // An empty list is a present value and must be written, so that it stays distinct from having
    // no groups at all.
    emptyGroups.namedGroups = std::vector<SavedGroup>{};
    EXPECT_NE(text(encode(emptyGroups)).find(R"("namedGroups":[])"), std::string::npos);
}

TEST(StoredForm, RecordsHaveTheirFixedJsonShapes) {
    // The modifiers come out as a plain decimal integer: 0x1800 is 6144.
    EXPECT_EQ(text(encode(ShortcutAction::defaults().at("settings"))),
              R"({"key":35,"modifiers":6144,"label":"⌃⌥P"})");

    // The id is parsed from lower case and written in upper case. The rectangle becomes two pairs,
    // origin then size, and whole doubles keep their ".0", so 1 is written as 1.0.
    const Zone zone{*UUID::parse("6a0b6f3e-2d5c-4b9a-8e21-7c1d3f4a5b03"), Rect(0, 0, 0.5, 1)};
    EXPECT_EQ(text(encode(zone)),
              R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B03","rect":[[0.0,0.0],[0.5,1.0]]})");

    PlacementRule rule;
    // A new rule has neither display nor region, so those two keys are missing from the list.
    EXPECT_EQ(keysOf(text(encode(rule))),
              (std::vector<std::string>{"id", "bundle", "titleContains", "floating", "excluded", "enabled"}));
    // Enumerations are stored by their raw text, not by the C++ name: leftTwo becomes "Left Two
    // Thirds". Changing a raw value would therefore make stored records unreadable.
    rule.region = Snap::leftTwo;
    EXPECT_NE(text(encode(rule)).find(R"("region":"Left Two Thirds")"), std::string::npos);

    // Thirds are written so that they read back to the same Doubles.
    const auto& thirds = DefaultLayouts::all()[2];
    EXPECT_NE(text(encode(thirds)).find("0.3333333333333333"), std::string::npos);
    EXPECT_EQ(decode<CustomLayout>(text(encode(thirds))), thirds);
}

TEST(StoredForm, NonFiniteNumbersFailTheWholeWriteAndSayWhere) {
    Preferences badGap;
    // JSON has no notation for NaN or infinity. The write must yield no text at all, because a
    // null or a made-up number in its place would change the settings when they are read again.
    badGap.gap = std::nan("");
    auto encoded = encode(badGap);
    EXPECT_FALSE(encoded.text);
    EXPECT_EQ(encoded.failure, "gap is not a finite number");

    Preferences badZone;
    // Uses the second default layout, which must have at least one zone. The reported path counts
    // from zero, stops at the rect without naming the width, and does not mention the envelope
    // around the settings.
    badZone.layouts[1].zones[0].rect.size.width = std::numeric_limits<double>::infinity();
    encoded = StoredForm::encodeEnvelope(badZone, StoredForm::EnvelopeStyle::prettySorted);
    EXPECT_FALSE(encoded.text);
    EXPECT_EQ(encoded.failure, "layouts[1].zones[0].rect is not a finite number");
}

TEST(StoredForm, TextThatIsNotUtf8IsReplacedRatherThanFailingTheWrite) {
    Preferences p;
    // The byte 0xFF never occurs in UTF-8, and 0xC3 in the next line starts a two-byte character
    // whose second byte is missing. Each becomes one U+FFFD, in a map key as well as in a value.
    p.floatingWindows = {WindowAssignment{"org.example", "bad \xff title", std::nullopt, "1", Rect()}};
    p.displayLayouts = {{"screen\xc3", Tiling::rows}};
    const auto decoded =
        StoredForm::decodeEnvelope(text(StoredForm::encodeEnvelope(p, StoredForm::EnvelopeStyle::compact)));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->floatingWindows.size(), 1u);
    EXPECT_EQ(decoded->floatingWindows[0].title, "bad \uFFFD title");
    EXPECT_TRUE(decoded->displayLayouts.contains("screen\uFFFD"));
}

// Every key of every record, optionals present and absent, each value distinct: stored settings
// written before must read into the same fields and be written again to the same bytes.
constexpr const char* fullSettingsJson =
    R"({"showMenu":false,"showDock":true,"startTiling":true,"restoreAtLaunch":true,"dragEnabled":false,)"
    R"("thirds":true,"customDrag":true,"dragModifier":"Option","threshold":30.0,"sensitivity":4.5,)"
    R"("opacity":0.25,"animate":false,"activationDelay":0.5,"overlayTint":"Purple","appearance":"Dark",)"
    R"("layout":"Rows","displayLayouts":{"1":"Columns","2":"Monocle"},"gap":4.0,"margin":12.0,"ratio":0.75,)"
    R"("excluded":["org.example.Excluded"],"floating":["org.example.Floating"],)"
    R"("floatingWindows":[{"bundle":"org.example.Editor","title":"Notes","identifier":"editor-1",)"
    R"("display":"2","frame":[[0.0,0.5],[0.5,0.25]]}],)"
    R"("rules":[{"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B05","bundle":"org.example.Mail",)"
    R"("titleContains":"Inbox","display":"1","region":"Left Half","floating":true,"excluded":false,)"
    R"("enabled":false}],)"
    R"("layouts":[{"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B04","name":"Halves","display":"1",)"
    R"("zones":[{"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B03","rect":[[0.0,0.125],[0.5,1.0]]}],)"
    R"("gap":2.0,"margin":6.0,"useForDrag":false}],)"
    R"("workspaces":[{"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B06","name":"Desk","layout":"Grid",)"
    R"("displayLayouts":{"2":"Rows"},"assignments":[{"bundle":"org.example.Terminal","title":"Shell",)"
    R"("display":"1","frame":[[0.25,0.0],[0.75,1.0]]}],"displays":[{"id":"1","name":"Built-in",)"
    R"("bounds":[[0.0,0.0],[1920.0,1080.0]],"usable":[[0.0,32.0],[1920.0,1048.0]],"isPrimary":true}],)"
    R"("launchMissing":true}],)"
    R"("namedGroups":[{"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B07","name":"Pair","windows":[]}],)"
    R"("defaultWorkspace":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B06",)"
    R"("shortcuts":{"settings":{"key":35,"modifiers":6144,"label":"P"}},"stackPreviews":false,)"
    R"("previewDelay":0.75,"previewSize":"Large","stackReveal":"Title bars","offeredDefaults":["settings"]})";

// Builds by hand the record that fullSettingsJson describes, independent of the reader. The two
// must be changed together: a new settings field needs its key in the text, at its place in the
// written order, and its value here.
Preferences fullSettings() {
    // The prefix has 34 of a UUID's 36 characters, so the argument must be two hex digits: "05"
    // gives the id ending in 5B05. An argument of another length would make parse fail, and its
    // result is dereferenced unchecked.
    const auto id = [](const char* last) {
        return *UUID::parse(std::string("6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B") + last);
    };
    Preferences p;
    p.showMenu = false;
    p.showDock = true;
    p.startTiling = true;
    p.restoreAtLaunch = true;
    p.dragEnabled = false;
    p.thirds = true;
    p.customDrag = true;
    p.dragModifier = DragModifier::option;
    p.threshold = 30;
    p.sensitivity = 4.5;
    p.opacity = 0.25;
    p.animate = false;
    p.activationDelay = 0.5;
    p.overlayTint = "Purple";
    p.appearance = Appearance::dark;
    p.layout = Tiling::rows;
    p.displayLayouts = {{"1", Tiling::columns}, {"2", Tiling::monocle}};
    p.gap = 4;
    p.margin = 12;
    p.ratio = 0.75;
    p.excluded = {"org.example.Excluded"};
    p.floating = {"org.example.Floating"};
    const WindowAssignment editor{.bundle = "org.example.Editor",
                                  .title = "Notes",
                                  .identifier = "editor-1",
                                  .display = "2",
                                  .frame = Rect(0, 0.5, 0.5, 0.25)};
    // The identifier is not named here and so stays absent, matching the stored window that has no
    // such key. The editor above covers the case where it is present.
    const WindowAssignment terminal{
        .bundle = "org.example.Terminal", .title = "Shell", .display = "1", .frame = Rect(0.25, 0, 0.75, 1)};
    const DisplayInfo display{.id = "1",
                              .name = "Built-in",
                              .bounds = Rect(0, 0, 1920, 1080),
                              .usable = Rect(0, 32, 1920, 1048),
                              .isPrimary = true};
    p.floatingWindows = {editor};
    // The excluded flag is left at its default, which has to be false to match the stored rule.
    p.rules = {PlacementRule{.id = id("05"),
                             .bundle = "org.example.Mail",
                             .titleContains = "Inbox",
                             .display = "1",
                             .region = Snap::left,
                             .floating = true,
                             .enabled = false}};
    p.layouts = {CustomLayout{.id = id("04"),
                              .name = "Halves",
                              .display = "1",
                              .zones = {Zone{.id = id("03"), .rect = Rect(0, 0.125, 0.5, 1)}},
                              .gap = 2,
                              .margin = 6,
                              .useForDrag = false}};
    p.workspaces = {Workspace{.id = id("06"),
                              .name = "Desk",
                              .layout = Tiling::grid,
                              .displayLayouts = std::map<std::string, Tiling>{{"2", Tiling::rows}},
                              .assignments = {terminal},
                              .displays = {display},
                              .launchMissing = true}};
    p.namedGroups = std::vector<SavedGroup>{SavedGroup{id("07"), "Pair", {}}};
    p.defaultWorkspace = id("06");
    p.shortcuts = {{"settings", Shortcut{35, 6144, "P"}}};
    p.stackPreviews = false;
    p.previewDelay = 0.75;
    p.previewSize = PreviewSize::large;
    p.stackReveal = StackRevealMode::top;
    p.offeredDefaults = {"settings"};
    return p;
}

// Comparing with a record built by hand catches two fields swapped in both reader and writer,
// which a round trip alone would let pass. Comparing the bytes then also fixes key order, spacing
// and number format, for instance 30.0 for a double but 6144 for an integer.
TEST(StoredForm, StoredSettingsReadIntoTheirFieldsAndAreWrittenAgainByteForByte) {
    const Preferences expected = fullSettings();
    const auto decoded = decode<Preferences>(fullSettingsJson);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, expected);
    ASSERT_EQ(decoded->shortcuts.size(), 1u);
    EXPECT_EQ(decoded->shortcuts.at("settings").label, "P"); // not part of a shortcut's equality
    EXPECT_EQ(text(encode(*decoded)), fullSettingsJson);

    // The envelope writes the version before the preferences, and compact style puts no spaces
    // between them.
    const std::string envelope = std::string(R"({"version":1,"preferences":)") + fullSettingsJson + "}";
    const auto unwrapped = StoredForm::decodeEnvelope(envelope);
    ASSERT_TRUE(unwrapped);
    EXPECT_EQ(text(StoredForm::encodeEnvelope(*unwrapped, StoredForm::EnvelopeStyle::compact)), envelope);
}

// ---------------------------------------------------------------------------------------------
// Strict reading of the saved records

constexpr const char* zoneJson = R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B03","rect":[[0,0],[0.5,1]]})";

// Returns a layout with every required key and one valid zone unless other zones are passed. The
// extra text goes in just before the closing brace, so it must be empty or start with a comma.
std::string layoutJson(const std::string& extra,
                       const std::string& zones = std::string("[") + zoneJson + "]") {
    return R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B04","name":"L","zones":)" + zones +
           R"(,"gap":8,"margin":8)" + extra + "}";
}

// Leaves out "enabled", which a rule must have. With an empty argument the result is therefore an
// incomplete rule, and the tests use it as one; a valid rule needs ,"enabled":true as the extra
// text.
std::string ruleJson(const std::string& extra) {
    return R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B05","bundle":"b","titleContains":"",)"
           R"("floating":false,"excluded":false)" +
           extra + "}";
}

// The argument is pasted in unquoted so that a test can supply any JSON value. Accepted are
// integers from 0 to 4294967295, which is 2^32 - 1; one more, a negative number, a Boolean, text
// and even 35.0 are refused.
std::string shortcutJson(const std::string& modifiers) {
    return R"({"key":35,"label":"x","modifiers":)" + modifiers + "}";
}

// Deliberately unfinished: the closing brace and the required launchMissing are left for each test
// to append.
constexpr const char* workspaceBase =
    R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B06","name":"W","layout":"Grid","assignments":[],"displays":[])";

TEST(StoredForm, RecordsReadWholeOrNotAtAll) {
    // Each case decodes a different record type, so the call is wrapped in a function that reports
    // only whether a value came back. The text in what identifies the failing row.
    struct Case {
        const char* what;
        std::function<bool()> reads;
        bool expected;
    };
    // Most rejected rows spoil a single detail of a record that reads when intact, so a failing
    // row points to one rule. Unknown keys are the tolerated exception: a rule with "priority"
    // still reads.
    const std::vector<Case> cases{
        {"zone", [] { return decode<Zone>(zoneJson).has_value(); }, true},
        {"zone id in lower case",
         [] {
             // Hex digits of an id may be in either case, although ids are written in upper case.
             return decode<Zone>(R"({"id":"6a0b6f3e-2d5c-4b9a-8e21-7c1d3f4a5b03","rect":[[0,0],[1,1]]})")
                 .has_value();
         },
         true},
        {"zone id not a UUID",
         [] { return decode<Zone>(R"({"id":"6A0B6F3E","rect":[[0,0],[1,1]]})").has_value(); }, false},
        {"zone without rect",
         [] { return decode<Zone>(R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B03"})").has_value(); }, false},
        {"rect with a third pair",
         [] {
             return decode<Zone>(
                        R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B03","rect":[[0,0],[1,1],[2,2]]})")
                 .has_value();
         },
         false},
        {"rect with a string",
         [] {
             // Numbers are not converted from text: the quoted "0" rejects the zone, while
             // integers such as 1 are accepted where a double is stored.
             return decode<Zone>(R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B03","rect":[[0,"0"],[1,1]]})")
                 .has_value();
         },
         false},
        {"rect as an object",
         [] {
             return decode<Zone>(R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B03","rect":{"x":0}})")
                 .has_value();
         },
         false},
        {"record as an array", [] { return decode<Zone>(R"([1,2])").has_value(); }, false},
        {"layout", [] { return decode<CustomLayout>(layoutJson("")).has_value(); }, true},
        {"layout with a bad zone",
         [] {
             return decode<CustomLayout>(layoutJson("", R"([{"id":"x","rect":[[0,0],[1,1]]}])")).has_value();
         },
         false},
        {"layout display of another type",
         [] { return decode<CustomLayout>(layoutJson(R"(,"display":5)")).has_value(); }, false},
        {"layout useForDrag as a string",
         [] { return decode<CustomLayout>(layoutJson(R"(,"useForDrag":"yes")")).has_value(); }, false},
        {"layout gap as a Boolean",
         [] {
             // Spelled out because layoutJson already contains a valid gap, and adding a second
             // one would test duplicate keys instead. The empty zone list is acceptable, which
             // leaves the Boolean as the reason for rejection.
             return decode<CustomLayout>(
                        R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B04","name":"L","zones":[],"gap":true,"margin":8})")
                 .has_value();
         },
         false},
        {"rule",
         [] {
             return decode<PlacementRule>(ruleJson(R"(,"enabled":true,"region":"Left Half")")).has_value();
         },
         true},
        {"rule region in other capitals",
         [] {
             // Raw values are matched exactly, including capitals: "Left Half" in the case before
             // reads, "Left half" does not.
             return decode<PlacementRule>(ruleJson(R"(,"enabled":true,"region":"Left half")")).has_value();
         },
         false},
        {"rule without enabled", [] { return decode<PlacementRule>(ruleJson("")).has_value(); }, false},
        {"rule with enabled null",
         [] { return decode<PlacementRule>(ruleJson(R"(,"enabled":null)")).has_value(); }, false},
        {"rule with an unknown key",
         [] { return decode<PlacementRule>(ruleJson(R"(,"enabled":true,"priority":3)")).has_value(); }, true},
        {"workspace",
         [] {
             return decode<Workspace>(std::string(workspaceBase) + R"(,"launchMissing":false})").has_value();
         },
         true},
        {"workspace without launchMissing",
         [] { return decode<Workspace>(std::string(workspaceBase) + "}").has_value(); }, false},
        {"workspace with an unknown tiling",
         [] {
             // An optional key may be missing, but once present it must be valid. The unknown name
             // "Spiral" therefore rejects the whole workspace and does not count as an absent map.
             return decode<Workspace>(std::string(workspaceBase) +
                                      R"(,"launchMissing":false,"displayLayouts":{"1":"Spiral"}})")
                 .has_value();
         },
         false},
        {"workspace with a bad display",
         [] {
             // The display lacks isPrimary, and the error travels up from the display through the
             // list to the workspace.
             return decode<Workspace>(
                        R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B06","name":"W","layout":"Grid","assignments":[],"launchMissing":false,"displays":[{"id":"1","name":"n","bounds":[[0,0],[1,1]],"usable":[[0,0],[1,1]]}]})")
                 .has_value();
         },
         false},
        {"group with a bad window",
         [] {
             // The window lacks its frame, which is enough to reject the group.
             return decode<SavedGroup>(
                        R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B06","name":"G","windows":[{"bundle":"b","title":"t","display":"1"}]})")
                 .has_value();
         },
         false},
        {"shortcut modifiers 0", [] { return decode<Shortcut>(shortcutJson("0")).has_value(); }, true},
        {"shortcut modifiers 4294967295",
         [] { return decode<Shortcut>(shortcutJson("4294967295")).has_value(); }, true},
        {"shortcut modifiers -1", [] { return decode<Shortcut>(shortcutJson("-1")).has_value(); }, false},
        {"shortcut modifiers 4294967296",
         [] { return decode<Shortcut>(shortcutJson("4294967296")).has_value(); }, false},
        {"shortcut modifiers 1.5", [] { return decode<Shortcut>(shortcutJson("1.5")).has_value(); }, false},
        {"shortcut modifiers 35.0", [] { return decode<Shortcut>(shortcutJson("35.0")).has_value(); }, false},
        {"shortcut modifiers true", [] { return decode<Shortcut>(shortcutJson("true")).has_value(); }, false},
        {"shortcut modifiers as text", [] { return decode<Shortcut>(shortcutJson("\"6144\"")).has_value(); },
         false},
        {"shortcut modifiers 1e30", [] { return decode<Shortcut>(shortcutJson("1e30")).has_value(); }, false},
        {"rule list with one bad rule",
         [] {
             // The second rule has the number 1 where a Boolean belongs. One such element rejects
             // the list, so a caller never receives a shortened one.
             return decode<std::vector<PlacementRule>>("[" + ruleJson(R"(,"enabled":true)") + "," +
                                                       ruleJson(R"(,"enabled":1)") + "]")
                 .has_value();
         },
         false},
        {"rule list",
         [] {
             return decode<std::vector<PlacementRule>>("[" + ruleJson(R"(,"enabled":true)") + "]")
                 .has_value();
         },
         true},
        {"not JSON", [] { return decode<Zone>("{\"id\":").has_value(); }, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.reads(), c.expected) << c.what;
}

TEST(StoredForm, OptionalKeysReadAbsentWhenMissingOrNull) {
    const auto layout = decode<CustomLayout>(layoutJson(""));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->display, std::nullopt);
    EXPECT_EQ(layout->useForDrag, std::nullopt);

    // A null counts as a missing key, but false is a value of its own and must not collapse into
    // absence.
    const auto withFalse = decode<CustomLayout>(layoutJson(R"(,"useForDrag":false,"display":null)"));
    ASSERT_TRUE(withFalse);
    EXPECT_EQ(withFalse->useForDrag, std::optional<bool>(false));
    EXPECT_EQ(withFalse->display, std::nullopt);

    const auto assignment = decode<WindowAssignment>(
        R"({"bundle":"b","title":"t","identifier":null,"display":"1","frame":[[10,20],[300,200]]})");
    ASSERT_TRUE(assignment);
    EXPECT_EQ(assignment->identifier, std::nullopt);
    EXPECT_EQ(assignment->frame, Rect(10, 20, 300, 200));

    // A missing map and an empty one stay distinguishable after reading: the first gives nullopt,
    // the second a present map without entries.
    const auto noMap = decode<Workspace>(std::string(workspaceBase) + R"(,"launchMissing":true})");
    const auto emptyMap =
        decode<Workspace>(std::string(workspaceBase) + R"(,"launchMissing":true,"displayLayouts":{}})");
    ASSERT_TRUE(noMap && emptyMap);
    EXPECT_EQ(noMap->displayLayouts, std::nullopt);
    using Map = std::map<std::string, Tiling>;
    EXPECT_EQ(emptyMap->displayLayouts, std::optional<Map>(Map{}));
}

// ---------------------------------------------------------------------------------------------
// Tolerant reading of the settings record

Preferences defaultsAsRead() {
    Preferences p;
    // When offeredDefaults is missing or unreadable it takes this list, while the other keys keep
    // what a new Preferences holds. Expected records for partial settings must start from here.
    p.offeredDefaults = ShortcutAction::originalDefaultIDs();
    return p;
}

// The fallback works on whole top-level keys: one bad element discards everything under its key
// and leaves the neighbouring keys untouched.
TEST(StoredForm, SettingsKeepTheDefaultOfEachKeyThatCannotBeRead) {
    struct Case {
        const char* json;
        // Changes only the fields that the row's text can set; an empty function means that
        // nothing in the text was usable.
        std::function<void(Preferences&)> expect; // turns the read-back defaults into the expected record
    };
    const std::string validRule = ruleJson(R"(,"enabled":true)");
    // For example, {"gap":"8","margin":3} keeps the default gap because "8" is text, yet takes the
    // margin. In {"1":"Rows","2":"rows"} the second name is unknown, so the valid first entry is
    // lost with it. An empty list or map is readable and therefore replaces the default, whereas
    // null does not.
    const std::vector<Case> cases{
        {"{}", [](Preferences&) {}},
        {R"({"gap":"8","margin":3})", [](Preferences& p) { p.margin = 3; }},
        {R"({"showMenu":null,"showDock":1,"thirds":true})", [](Preferences& p) { p.thirds = true; }},
        {R"({"dragModifier":"option"})", [](Preferences&) {}},
        {R"({"dragModifier":"Option"})", [](Preferences& p) { p.dragModifier = DragModifier::option; }},
        {R"({"stackReveal":"Left edges","previewSize":"Huge"})",
         [](Preferences& p) { p.stackReveal = StackRevealMode::left; }},
        {R"({"layouts":[]})", [](Preferences& p) { p.layouts.clear(); }},
        {R"({"layouts":[{"id":"x"}]})", [](Preferences&) {}},
        {R"({"shortcuts":{"settings":{"key":1,"modifiers":-1,"label":""}}})", [](Preferences&) {}},
        {R"({"shortcuts":{}})", [](Preferences& p) { p.shortcuts.clear(); }},
        {R"({"displayLayouts":{"1":"Rows","2":"rows"}})", [](Preferences&) {}},
        {R"({"displayLayouts":{"1":"Rows"}})",
         [](Preferences& p) {
             p.displayLayouts = {{"1", Tiling::rows}};
         }},
        {R"({"excluded":["a",1]})", [](Preferences&) {}},
        {R"({"namedGroups":null,"defaultWorkspace":null})", [](Preferences&) {}},
        {R"({"namedGroups":[]})", [](Preferences& p) { p.namedGroups = std::vector<SavedGroup>{}; }},
        {R"({"namedGroups":5,"defaultWorkspace":"nope"})", [](Preferences&) {}},
        {R"({"defaultWorkspace":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B06"})",
         [](Preferences& p) { p.defaultWorkspace = UUID::parse("6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B06"); }},
        {R"({"offeredDefaults":5})", [](Preferences&) {}},
        {R"({"offeredDefaults":[]})", [](Preferences& p) { p.offeredDefaults.clear(); }},
        {R"({"offeredDefaults":["x"],"unknown":{"deep":[1,2]}})",
         [](Preferences& p) { p.offeredDefaults = {"x"}; }},
    };
    for (const auto& c : cases) {
        // Built anew for each row so that changes made by one row cannot leak into the next.
        Preferences expected = defaultsAsRead();
        c.expect(expected);
        EXPECT_EQ(decode<Preferences>(c.json), expected) << c.json;
    }

    // The second rule has no "enabled", so the valid first one is dropped too and the default
    // empty list remains. Reading the first rule alone, below, shows that its neighbour was the
    // cause.
    const auto rules = decode<Preferences>(R"({"rules":[)" + validRule + "," + ruleJson("") + "]}");
    ASSERT_TRUE(rules);
    EXPECT_TRUE(rules->rules.empty());
    const auto oneRule = decode<Preferences>(R"({"rules":[)" + validRule + "]}");
    ASSERT_TRUE(oneRule);
    EXPECT_EQ(oneRule->rules.size(), 1u);
}

TEST(StoredForm, SettingsFailOnlyWhenNotAnObject) {
    // The last text holds two complete objects: reading must not stop after the first and ignore
    // the rest. An empty text is a failure as well, not an empty record.
    for (const char* json : {"[]", "\"settings\"", "null", "3", "", "{", "{} {}"})
        EXPECT_EQ(decode<Preferences>(json), std::nullopt) << json;
}

// A raw NUL ends the text for the parser, which would accept whatever follows; text over the size
// limit is never parsed.
TEST(StoredForm, TextIsReadOnlyWhenItIsWholeJsonWithinTheLimit) {
    using namespace std::string_literals;
    const std::string envelope = R"({"version":1,"preferences":{"margin":3}})";
    const std::string zone = R"({"id":"6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B03","rect":[[0,0],[1,1]]})";
    // The s suffix keeps the NUL and what follows it; a string made from a plain literal would end
    // at the NUL, and these cases would then test valid text. The last one hides a second object
    // behind the NUL.
    for (const std::string& nul : {"\0"s, "\0garbage"s, "\0{\"version\":2}"s}) {
        EXPECT_EQ(StoredForm::decodeEnvelope(envelope + nul), std::nullopt);
        EXPECT_EQ(decode<Preferences>(R"({"margin":3})" + nul), std::nullopt);
        EXPECT_EQ(decode<Zone>(zone + nul), std::nullopt);
    }
    // Here the NUL stands inside a quoted value rather than after the JSON, and is refused there
    // too. The next line passes because its raw literal holds the six characters of an escape, not
    // a NUL byte.
    EXPECT_EQ(decode<Preferences>("{\"overlayTint\":\"a\0b\"}"s), std::nullopt);
    EXPECT_TRUE(decode<Preferences>(R"({"overlayTint":"a\u0000b"})")); // escaped, as JSON writes it

    std::string padded = envelope;
    // Trailing spaces are valid JSON, so the padding changes nothing but the length. Text of
    // exactly maximumTextSize bytes still reads, and the single space added below takes it over
    // the limit.
    padded.resize(StoredForm::maximumTextSize, ' ');
    const auto atTheLimit = StoredForm::decodeEnvelope(padded);
    ASSERT_TRUE(atTheLimit);
    EXPECT_EQ(atTheLimit->margin, 3);
    padded.push_back(' ');
    EXPECT_EQ(StoredForm::decodeEnvelope(padded), std::nullopt);
}

// Values under keys nobody reads are skipped while parsing; what is read stays the same.
TEST(StoredForm, KeysNobodyReadsAreSkippedWithoutChangingWhatIsRead) {
    Preferences margin3 = defaultsAsRead();
    margin3.margin = 3;
    // The note holds a margin of 9 that must not replace the 3 set beside the rule list further
    // down.
    const std::string rule = ruleJson(R"(,"enabled":true,"note":{"margin":9})");
    // The unread values repeat the names version, preferences and margin at other depths, before
    // and after the real ones. A parser that lost track of its depth while skipping would pick up
    // 9 or 8 instead of 3. In the last row 1e400 is too large for a double, which fails the text
    // even though nobody reads that key.
    const std::vector<std::pair<std::string, std::optional<Preferences>>> cases{
        {R"({"extra":{"preferences":{"margin":9}},"version":1,"preferences":{"margin":3}})", margin3},
        {R"({"version":1,"extra":[[{"version":2}],{"a":null}],"preferences":{"margin":3}})", margin3},
        {R"({"version":1,"preferences":{"x":{"margin":9,"y":[{"margin":8}]},"margin":3,"z":5}})", margin3},
        {R"({"version":1,"preferences":{"margin":3},"extra":[1,2,{"b":[3]}],"more":"x"})", margin3},
        {R"({"version":1,"extra":[})", std::nullopt}, // skipped values must still be JSON
        {R"({"version":1,"extra":{"a" 1},"preferences":{}})", std::nullopt},
        {R"({"version":1,"preferences":{"margin":3},"extra":1e400})", std::nullopt},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(StoredForm::decodeEnvelope(json), expected) << json;

    // Unknown keys inside saved records are left alone, and records read as before.
    const auto rules = decode<Preferences>(R"({"rules":[)" + rule + R"(],"margin":3})");
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->margin, 3);
    // The rule still counts although it contains an unknown key with a nested object.
    EXPECT_EQ(rules->rules.size(), 1u);
}

} // namespace
} // namespace quillmar
