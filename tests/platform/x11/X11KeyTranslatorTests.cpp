// Presses on our own windows come out in the stored code space by the hot keys' own keyboard map, so a
// combination recorded from a press is grabbed on the key that was pressed.

#include "X11EventConnectionSession.hpp"
#include "platform/EventMonitors.hpp"
#include "platform/x11/X11KeyCodes.hpp"
#include "platform/x11/X11KeyTranslator.hpp"

#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <memory>

namespace quillmar {
namespace {

using namespace x11test;

// Checks the tables between stored key codes, X symbols and text, then the translator that turns a
// native press into a stored key event. The table tests need no server. The others build the
// translator over the fixture's grabs, look up the server's own key for a symbol, and compare what
// a press of that key becomes. The last test closes the circle: the translated code is grabbed,
// and a real press must come back under the grab's number.
TEST(X11KeyCodes, EveryStoredCodeComesBackFromItsSymbol) {
    int codes = 0;
    for (std::uint32_t code = 0; code < 0x80; ++code) {
        const auto keysym = keysymForKeyCode(code);
        if (!keysym)
            continue;
        ++codes;
        EXPECT_EQ(keyCodeForKeysym(*keysym), code) << std::hex << code;
    }
    // Codes without a symbol are skipped, so an empty table would pass the loop; the count rules
    // that out.
    EXPECT_GT(codes, 90);
}

TEST(X11KeyCodes, SymbolsTypeTheirText) {
    EXPECT_EQ(textForKeysym('p'), "p");
    EXPECT_EQ(textForKeysym(' '), " ");
    EXPECT_EQ(textForKeysym(0xE9), "\xC3\xA9");               // eacute
    EXPECT_EQ(textForKeysym(0x010020AC), "\xE2\x82\xAC");     // a Unicode symbol: the euro sign
    EXPECT_EQ(textForKeysym(0x0101F600), "\xF0\x9F\x98\x80"); // beyond the basic plane
    EXPECT_EQ(textForKeysym(0xFFB1), "1");                    // KP_1
    EXPECT_EQ(textForKeysym(0xFFAB), "+");                    // KP_Add
    EXPECT_EQ(textForKeysym(0xFFBD), "=");                    // KP_Equal
    // Escape, Left, F5 and Shift type nothing; 0xD800 is a surrogate, which UTF-8 cannot encode,
    // and 0x7F is a control character.
    for (X11Keysym none : {0xFF1BU, 0xFF51U, 0xFFC2U, 0xFFE1U, 0x0100D800U, 0x7FU})
        EXPECT_EQ(textForKeysym(none), std::nullopt) << std::hex << none;
}

class X11KeyTranslation : public GrabsTest {
protected:
    void SetUp() override {
        GrabsTest::SetUp();
        // A fatal failure in the base only returns from the base's own SetUp, so it is asked about
        // before grabs is dereferenced.
        if (HasFatalFailure())
            return;
        translator = std::make_unique<X11KeyTranslator>(*grabs);
        symbols = xcb_key_symbols_alloc(x->xcb());
    }
    void TearDown() override {
        if (symbols)
            xcb_key_symbols_free(symbols);
        // The translator was built on the fixture's grabs, so it goes before the base takes them
        // down.
        translator.reset();
        GrabsTest::TearDown();
    }

    // The server's key that types `keysym`.
    std::uint32_t keyOf(X11Keysym keysym) {
        // The list is allocated for the caller, and null when no key has the symbol. Zero can then
        // stand for "no key", as X key codes start at 8.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const std::uint32_t key = codes ? codes[0] : 0;
        std::free(codes);
        return key;
    }

    std::unique_ptr<X11KeyTranslator> translator;
    xcb_key_symbols_t* symbols = nullptr;
};

constexpr std::uint32_t shiftState = XCB_MOD_MASK_SHIFT, lockState = XCB_MOD_MASK_LOCK,
                        controlState = XCB_MOD_MASK_CONTROL, altState = XCB_MOD_MASK_1,
                        superState = XCB_MOD_MASK_4;

TEST_F(X11KeyTranslation, PressesComeOutInTheStoredCodeSpace) {
    using namespace EventModifier;
    struct Case {
        const char* name;
        X11Keysym keysym;
        std::uint32_t state;
        std::optional<KeyEventRecord> expected;
    };
    const std::vector<Case> cases{
        {"Escape", 0xFF1B, 0, KeyEventRecord{false, 0, 53, std::nullopt}},
        {"Control-Option-Left", 0xFF51, controlState | altState,
         KeyEventRecord{false, control | option, 123, std::nullopt}},
        {"Command-Shift-K: the unshifted symbol", 'k', superState | shiftState,
         KeyEventRecord{false, command | shift, 40, "k"}},
        {"Command-F5", 0xFFC2, superState, KeyEventRecord{false, command, 96, std::nullopt}},
        {"Control-Option-P with caps lock", 'p', controlState | altState | lockState,
         KeyEventRecord{false, control | option | capsLock, 35, "p"}},
        {"Shift-Tab is Tab", 0xFF09, shiftState, KeyEventRecord{false, shift, 48, std::nullopt}},
        {"a shift key alone", 0xFFE1, shiftState, std::nullopt},
        {"a super key alone", 0xFFEB, superState, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t key = keyOf(c.keysym);
        ASSERT_NE(key, 0u) << "the session's keyboard lacks the key";
        EXPECT_EQ(translator->translate(NativeKeyEvent{key, c.state, false}), c.expected);
    }
    // X key codes end at 255. Cut to a byte, 300 would pass for key 44, so it must be refused
    // whole.
    EXPECT_EQ(translator->translate(NativeKeyEvent{300, 0, false}), std::nullopt);
    const auto repeat = translator->translate(NativeKeyEvent{keyOf('p'), controlState, true});
    ASSERT_TRUE(repeat);
    EXPECT_TRUE(repeat->isRepeat);
}

TEST_F(X11KeyTranslation, ARecordedCombinationIsGrabbedOnThePressedKey) {
    const auto recorded = translator->translate(NativeKeyEvent{keyOf('y'), controlState | altState, false});
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->keyCode, 16u);
    // The grab takes the stored modifier bits, 0x1000 for control and 0x800 for option, not the X
    // state bits the press carried.
    ASSERT_EQ(grabs->grab(3, recorded->keyCode, 0x1000 | 0x800), 0);
    ASSERT_EQ(run({"xdotool", "key", "ctrl+alt+y"}), 0);
    EXPECT_TRUE(pump(*events, [&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, std::vector<std::uint64_t>{3});
}

} // namespace
} // namespace quillmar
