#include "program/SingleInstance.hpp"
#include "program/SingleInstanceProtocol.hpp"
#include "program/TerminationSignals.hpp"
#include "runtime/qt/QtLoop.hpp"
#include "views/QtProgramHost.hpp"

#include <QApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quillmar {
namespace {

using namespace std::chrono_literals;

// Never destroyed: see the views tests.
QApplication& application() {
    static int argc = 1;
    static char name[] = "quillmar_program_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct ProgramTest : ::testing::Test {
    ProgramTest() { application(); }
    QTemporaryDir folder;
    QtLoop loop;
};

TEST_F(ProgramTest, ASecondStartAsksTheFirstToReopen) {
    const std::string path = folder.filePath("quillmar-:5.socket").toStdString();
    SingleInstance first(path);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first) << first.error();
    int reopened = 0;
    const Subscription reopening = first.onReopen.own([&] { ++reopened; });
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is the owner's only";

    // The first answers from its loop, so the second start asks from a thread of its own here.
    SingleInstance::Claim second = SingleInstance::Claim::failed;
    std::thread later([&] { second = SingleInstance(path).claim(); });
    EXPECT_TRUE(loop.runUntil([&] { return reopened == 1; }, 5s));
    later.join();
    EXPECT_EQ(second, SingleInstance::Claim::forwarded);
}

TEST_F(ProgramTest, ASocketLeftByAnEndedInstanceIsReplaced) {
    const std::string path = folder.filePath("quillmar-:6.socket").toStdString();
    std::ofstream(path) << "stale";
    SingleInstance instance(path);
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::first) << instance.error();
}

TEST(InstanceProtocol, ARequestIsOneKnownLineNoLongerThanTheLongest) {
    using instanceProtocol::classify;
    using instanceProtocol::Received;
    const std::pair<std::string_view, Received> cases[] = {
        {"", Received::incomplete},     {"reop", Received::incomplete},
        {"reopen\n", Received::reopen}, {"reopen\nmore", Received::reopen},
        {"open\n", Received::invalid},  {"reopen \n", Received::invalid},
        {"reopenX", Received::invalid}, {std::string_view("\0\0\0\0\0\0\0", 7), Received::invalid},
        {"idle\n", Received::idle},     {"idl", Received::incomplete},
        {"idle \n", Received::invalid},
    };
    for (const auto& [received, expected] : cases)
        EXPECT_EQ(classify(received), expected) << received;
}

// A client of the instance socket, as any process of the user may be.
struct Peer {
    explicit Peer(const std::string& path) : fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Peer() { close(fd); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    // Whether the listener has closed its end.
    bool dropped() const {
        pollfd watched{fd, POLLIN, 0};
        char byte = 0;
        return poll(&watched, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
    }
    int fd;
    bool connected = false;
};

TEST_F(ProgramTest, TheInstanceSocketHoldsLittleForAnyPeer) {
    const std::string path = folder.filePath("quillmar-:7.socket").toStdString();
    SingleInstance first(path);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first) << first.error();
    int reopened = 0;
    const Subscription reopening = first.onReopen.own([&] { ++reopened; });

    // Bytes without an end of line: the connection is dropped once they exceed any request, long before
    // the peer has sent what it meant to (the kernel's buffers take a few hundred kilobytes).
    Peer flood(path);
    ASSERT_TRUE(flood.connected);
    std::atomic<std::size_t> sent{0};
    std::thread sender([&] {
        const std::string block(1 << 16, 'x');
        while (sent < (200u << 20)) {
            const ssize_t n = send(flood.fd, block.data(), block.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    });
    std::atomic<bool> senderDone{false};
    std::thread watcher([&] {
        sender.join();
        senderDone = true;
        // Wakes the loop, which sees nothing else of this thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    EXPECT_TRUE(loop.runUntil([&] { return senderDone.load(); }, 10s));
    watcher.join();
    EXPECT_LT(sent, 16u << 20) << "the listener kept reading";

    // Idle peers: only a few are held at once, each for a second at most, and a later start still gets
    // its answer among them.
    std::vector<std::unique_ptr<Peer>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<Peer>(path));
        loop.runFor(0ms);
    }
    loop.runFor(50ms);
    const auto held = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& peer) { return !peer->dropped(); });
    };
    EXPECT_LE(held(), static_cast<long>(SingleInstance::maxConnections));
    SingleInstance::Claim second = SingleInstance::Claim::failed;
    std::thread later([&] { second = SingleInstance(path).claim(); });
    EXPECT_TRUE(loop.runUntil([&] { return reopened == 1; }, 5s));
    later.join();
    EXPECT_EQ(second, SingleInstance::Claim::forwarded);
    EXPECT_TRUE(loop.runUntil([&] { return held() == 0; }, SingleInstance::requestDeadline + 1s));

    // A line that is no request gets no answer and opens nothing.
    Peer stranger(path);
    send(stranger.fd, "settings\n", 9, MSG_NOSIGNAL);
    EXPECT_TRUE(loop.runUntil([&] { return stranger.dropped(); }, 2s));
    EXPECT_EQ(reopened, 1);
}

// Test sessions ask whether the program is idle: the answer waits for the program; an instance that does
// not take the question closes without one, as an older build does.
TEST_F(ProgramTest, AnIdleQuestionIsAnsweredOnlyWhenTakenAndOnlyOnceIdle) {
    const std::string path = folder.filePath("quillmar-:8.socket").toStdString();
    SingleInstance instance(path);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::first) << instance.error();
    const auto answered = [](const Peer& peer) {
        char answer[4] = {};
        return recv(peer.fd, answer, sizeof answer, MSG_DONTWAIT | MSG_PEEK) == 3 &&
               std::string_view(answer, 3) == "ok\n";
    };

    Peer untaken(path);
    send(untaken.fd, "idle\n", 5, MSG_NOSIGNAL);
    EXPECT_TRUE(loop.runUntil([&] { return untaken.dropped(); }, 2s)) << "no answer without a taker";

    std::vector<std::function<void()>> pending;
    const Subscription questions = instance.onIdleQuestion.own(
        [&](std::function<void()> answer) { pending.push_back(std::move(answer)); });
    Peer asking(path);
    send(asking.fd, "idle\n", 5, MSG_NOSIGNAL);
    ASSERT_TRUE(loop.runUntil([&] { return pending.size() == 1; }, 2s));
    loop.runFor(SingleInstance::requestDeadline + 200ms);
    EXPECT_FALSE(asking.dropped()) << "held past the request deadline while the program is busy";
    pending.front()();
    EXPECT_TRUE(loop.runUntil([&] { return answered(asking); }, 2s));
}

TEST_F(ProgramTest, ASocketPathThatCannotBeUsedSaysWhatToSet) {
    SingleInstance none{std::string()};
    EXPECT_EQ(none.claim(), SingleInstance::Claim::failed);
    EXPECT_NE(none.error().find("set XDG_RUNTIME_DIR"), std::string::npos) << none.error();
    SingleInstance tooLong(folder.filePath(QString(120, QLatin1Char('r'))).toStdString());
    EXPECT_EQ(tooLong.claim(), SingleInstance::Claim::failed);
    EXPECT_NE(tooLong.error().find("set XDG_RUNTIME_DIR to a shorter folder"), std::string::npos)
        << tooLong.error();
}

TEST_F(ProgramTest, TerminationSignalsArriveOnTheLoop) {
    struct sigaction hangUp {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &hangUp), 0);
    const bool hangUpIgnored = hangUp.sa_handler == SIG_IGN; // run under nohup: it stays ignored
    TerminationSignals termination;
    ASSERT_TRUE(termination.installed());
    std::vector<int> received;
    std::raise(SIGTERM); // before watching: it waits in the pipe
    termination.watch([&](int number) { received.push_back(number); });
    std::raise(SIGINT);
    std::raise(SIGHUP); // a closed terminal
    std::vector<int> expected{SIGTERM, SIGINT};
    if (!hangUpIgnored)
        expected.push_back(SIGHUP);
    EXPECT_TRUE(loop.runUntil([&] { return received.size() == expected.size(); }, 2s));
    EXPECT_EQ(received, expected);
}

TEST_F(ProgramTest, TheHostPostsReopenRunsTerminateOnceAndSetsTheLook) {
    QtProgramHost host(loop);
    int reopens = 0, terminations = 0;
    const Subscription reopen = host.observe(ProgramEvent::reopen, [&] { ++reopens; });
    const Subscription end = host.observe(ProgramEvent::willTerminate, [&] { ++terminations; });
    host.reopen();
    EXPECT_EQ(reopens, 0) << "never inline";
    EXPECT_TRUE(loop.runUntil([&] { return reopens == 1; }, 1s));
    host.willTerminate();
    host.willTerminate();
    EXPECT_EQ(terminations, 1);

    const QColor start = QApplication::palette().color(QPalette::Window);
    host.setAppearance(Appearance::dark);
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
    host.setAppearance(Appearance::light);
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 150);
    host.setAppearance(Appearance::system);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), start);
}

} // namespace
} // namespace quillmar
