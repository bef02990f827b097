// The event connection read by the program's Qt loop, as in the running program.

#include "X11LoopFixture.hpp"

#include "platform/AXNames.hpp"
#include "platform/MemoryUserDefaults.hpp"
#include "platform/x11/X11Platform.hpp"
#include "runtime/qt/QtLoop.hpp"

#include <QCoreApplication>
#include <unistd.h>

namespace quillmar {
namespace {

using namespace x11test;
using namespace std::chrono_literals;

// Opens a second X11 platform beside the fixture's and reads its events through a Qt loop. One
// test follows a window notification and a hot key from the server to their callbacks, then moves
// the hot key's symbol to another key and presses it again. This handler only counts presses,
// through the pointer it was installed with.
std::int32_t count(const HotKeyEvent*, void* userData) {
    ++*static_cast<int*>(userData);
    return 0;
}

using X11MainLoop = SessionTest;

TEST_F(X11MainLoop, DeliversNotificationsAndHotKeysOnTheQtLoop) {
    int argc = 1;
    char name[] = "x11-tests";
    // QCoreApplication keeps references to argc and argv, so they are locals declared before it
    // and outlive it.
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QtLoop loop;
    MemoryLog log;
    std::string error;
    auto platform = X11Platform::open(nullptr, log, error);
    ASSERT_TRUE(platform) << error;
    SuppliedParts parts;
    Platform bundle = platform->bundle(loop, loop, parts.supplied());

    std::vector<std::string> received;
    AXError status = AXError::failure;
    auto observer = bundle.accessibility.createObserver(
        getpid(), [&](AXElement, std::string_view n) { received.emplace_back(n); }, status);
    ASSERT_TRUE(observer);
    observer->addNotification(bundle.accessibility.application(getpid()), AXName::windowCreated);
    observer->attach();
    client.create(window("Seen By The Loop"));
    EXPECT_TRUE(loop.runUntil([&] { return !received.empty(); }, 2s));
    EXPECT_EQ(received, std::vector<std::string>{std::string(AXName::windowCreated)});

    int presses = 0;
    HotKeys& keys = bundle.hotKeys;
    keys.installPressedHandler(count, &presses);
    ASSERT_EQ(keys.registerHotKey(0x23 /* p */, 0x1000 | 0x800, HotKeyID{0x516C4D72, 1}).status, 0);
    run({"xdotool", "key", "ctrl+alt+p"});
    EXPECT_TRUE(loop.runUntil([&] { return presses == 1; }, 2s));

    // A new keyboard mapping moves the symbol to another key: the grab follows it.
    ASSERT_EQ(run({"xmodmap", "-e", "keycode 33 = bracketleft", "-e", "keycode 200 = p P"}), 0);
    // The program must have read the mapping change and moved its grab before the press; otherwise
    // xdotool would press key 200 while key 33 was still the grabbed one.
    settleOnLoop(loop, *platform, {x.get()});
    run({"xdotool", "key", "ctrl+alt+p"});
    // A missed press does not stop the test here, so the mapping below is still put back.
    EXPECT_TRUE(loop.runUntil([&] { return presses == 2; }, 2s)) << "regrabbed after the mapping changed";
    // The mapping belongs to the server and would outlast this test's connection.
    run({"xmodmap", "-e", "keycode 33 = p P", "-e", "keycode 200 ="});
    settleOnLoop(loop, *platform, {x.get()});
}

} // namespace
} // namespace quillmar
