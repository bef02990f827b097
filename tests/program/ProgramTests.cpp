#include "program/ProcessState.hpp"
#include "program/SingleInstance.hpp"
#include "program/SingleInstanceLock.hpp"
#include "program/SingleInstanceProtocol.hpp"
#include "program/TerminationSignals.hpp"
#include "runtime/qt/QtLoop.hpp"
#include "views/QtProgramHost.hpp"

#include <QApplication>
#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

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
    for (const std::string& owned : {path, InstanceLock::pathFor(path)}) {
        struct stat info {};
        ASSERT_EQ(stat(owned.c_str(), &info), 0) << owned;
        EXPECT_EQ(info.st_mode & 07077, unsigned{S_ISVTX})
            << owned << " is the owner's only, and sticky: clean-ups of the runtime folder leave it";
    }

    // The first answers from its loop, so the second start asks from a thread of its own here.
    SingleInstance::Claim second = SingleInstance::Claim::failed;
    std::thread later([&] { second = SingleInstance(path).claim(); });
    EXPECT_TRUE(loop.runUntil([&] { return reopened == 1; }, 5s));
    later.join();
    EXPECT_EQ(second, SingleInstance::Claim::forwarded);
}

TEST_F(ProgramTest, ASocketLeftByAnEndedInstanceIsReplaced) {
    const std::string path = folder.filePath("quillmar-:6.socket").toStdString();
    const std::string lock = InstanceLock::pathFor(path);
    std::ofstream(path) << "stale";
    std::ofstream(lock) << "";
    chmod(lock.c_str(), 0666);
    SingleInstance instance(path);
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::first) << instance.error();
    struct stat info {};
    ASSERT_EQ(stat(lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u)
        << "a lock left open to others is narrowed: anyone who opens it can lock it";
}

// Where the lock file belongs, a link or anything but a plain file is refused, never followed or
// created through.
TEST_F(ProgramTest, ALockPathThatIsNoPlainFileIsRefused) {
    const std::string elsewhere = folder.filePath("elsewhere").toStdString();
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"a link to a missing file",
         [&](const std::string& lock) { symlink(elsewhere.c_str(), lock.c_str()); }},
        {"a link to a file",
         [&](const std::string& lock) {
             std::ofstream(elsewhere + "-file") << "";
             symlink((elsewhere + "-file").c_str(), lock.c_str());
         }},
        {"a FIFO", [](const std::string& lock) { mkfifo(lock.c_str(), 0600); }},
        {"a folder", [](const std::string& lock) { mkdir(lock.c_str(), 0700); }},
    };
    int display = 20;
    for (const auto& [name, make] : cases) {
        const std::string path =
            folder.filePath(QStringLiteral("quillmar-:%1.socket").arg(++display)).toStdString();
        make(InstanceLock::pathFor(path));
        SingleInstance instance(path);
        EXPECT_EQ(instance.claim(), SingleInstance::Claim::failed) << name;
        EXPECT_NE(instance.error().find(InstanceLock::pathFor(path)), std::string::npos)
            << name << ": " << instance.error();
        EXPECT_NE(instance.error().find("remove it"), std::string::npos) << name << ": " << instance.error();
        EXPECT_FALSE(std::filesystem::exists(path)) << name << ": nothing listens";
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere)) << "created through the link";
}

// A start that holds the lock has found nobody listening and not yet bound. Another start meanwhile
// neither replaces the socket nor listens itself: it waits for the holder and asks it to reopen, or, when
// the holder does not listen in time, says which process holds the lock and how to end it.
TEST_F(ProgramTest, AStartBetweenItsCheckAndItsBindKeepsTheOthersOut) {
    const std::string path = folder.filePath("quillmar-:9.socket").toStdString();
    InstanceLock held(InstanceLock::pathFor(path));
    ASSERT_EQ(held.take(), InstanceLock::Outcome::taken);

    SingleInstance gaveUp(path);
    EXPECT_EQ(gaveUp.claim(), SingleInstance::Claim::failed);
    for (const std::string& said : {"holds " + InstanceLock::pathFor(path) + " but does not answer",
                                    "`kill " + std::to_string(getpid()) + "`"})
        EXPECT_NE(gaveUp.error().find(said), std::string::npos) << gaveUp.error();
    EXPECT_FALSE(std::filesystem::exists(path)) << "bound while another start held the lock";

    std::atomic<SingleInstance::Claim> later{SingleInstance::Claim::failed};
    std::jthread start([&] { later = SingleInstance(path).claim(); });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(std::filesystem::exists(path)) << "bound while another start held the lock";
    // The holder binds now and answers as an instance does.
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 8), 0);
    struct stat bound {};
    ASSERT_EQ(stat(path.c_str(), &bound), 0);
    pollfd waiting{listening, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 5000), 1) << "the later start never asked";
    const int asking = accept(listening, nullptr, nullptr);
    char request[8] = {};
    EXPECT_EQ(recv(asking, request, sizeof request, 0), 7);
    EXPECT_STREQ(request, "reopen\n");
    send(asking, "ok\n", 3, MSG_NOSIGNAL);
    start.join();
    close(asking);
    close(listening);
    EXPECT_EQ(later, SingleInstance::Claim::forwarded);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, bound.st_ino) << "the holder's socket was replaced";
}

// Waits for a child process to end, killing it once `limit` has passed.
void endWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// Several starts at once, each in a process of its own, as when a desktop session starts the program
// twice: exactly one stays, the others reach it. Each round's instance is then killed, so the next round
// finds its socket and lock file left behind, and the application it started still running.
TEST_F(ProgramTest, StartsRacingForTheSocketLeaveExactlyOneInstance) {
    const std::string path = folder.filePath("quillmar-:10.socket").toStdString();
    constexpr int rounds = 20;
    constexpr int starts = 6;
    std::vector<pid_t> outliving;
    for (int round = 1; round <= rounds; ++round) {
        int go[2], results[2];
        ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(results, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, go[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, results[1], STDOUT_FILENO);
        std::vector<pid_t> claimers;
        for (int i = 0; i < starts; ++i) {
            char program[] = QUILLMAR_INSTANCE_CLAIMER;
            char* argv[] = {program, const_cast<char*>(path.c_str()), nullptr};
            pid_t pid = -1;
            ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
            claimers.push_back(pid);
        }
        posix_spawn_file_actions_destroy(&actions);
        close(go[0]);
        close(results[1]);
        close(go[1]); // all start now

        std::string lines;
        int firsts = 0, forwarded = 0;
        pid_t first = -1;
        FILE* reading = fdopen(results[0], "r");
        char line[512];
        for (int i = 0; i < starts && std::fgets(line, sizeof line, reading); ++i) {
            lines += line;
            pid_t pid = 0, child = 0;
            char outcome[16] = {};
            const int fields = std::sscanf(line, "%d %15s %d", &pid, outcome, &child);
            if (fields >= 2 && std::string_view(outcome) == "first") {
                ++firsts;
                first = pid;
                if (fields == 3 && child > 0)
                    outliving.push_back(child);
            }
            forwarded += std::string_view(outcome) == "forwarded";
        }
        fclose(reading);
        EXPECT_EQ(firsts, 1) << "round " << round << ":\n" << lines;
        EXPECT_EQ(forwarded, starts - 1) << "round " << round << ":\n" << lines;
        if (first > 0)
            kill(first, SIGKILL);
        for (const pid_t pid : claimers)
            endWithin(pid, 10s);
        if (HasFailure())
            break;
    }
    for (const pid_t child : outliving) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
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

// Another process of the user that keeps `window` connections to the instance socket waiting, far more
// than one turn of accepts takes: as soon as the instance sheds one, it opens another. Every other one
// holds part of a request, which keeps a place over one that has sent nothing.
class Flooder {
public:
    Flooder(const std::string& path, std::size_t window) : window_(window) {
        address_.sun_family = AF_UNIX;
        path.copy(address_.sun_path, sizeof address_.sun_path - 1);
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }

private:
    void run(const std::stop_token& stop) {
        std::vector<pollfd> open;
        for (unsigned n = 0; !stop.stop_requested();) {
            while (open.size() < window_) {
                const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (connect(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0) {
                    close(fd);
                    break;
                }
                if (++n % 2 == 0)
                    send(fd, "reo", 3, MSG_NOSIGNAL);
                open.push_back({fd, POLLIN, 0});
            }
            poll(open.data(), open.size(), 1);
            std::erase_if(open, [](const pollfd& watched) {
                if (watched.revents == 0)
                    return false;
                close(watched.fd);
                return true;
            });
        }
        for (const pollfd& watched : open)
            close(watched.fd);
    }

    std::size_t window_;
    sockaddr_un address_{};
    std::jthread thread_; // last: stops first
};

// Runs a start in a thread of its own, waking the loop when it has its answer.
class Start {
public:
    Start(const std::string& path, std::function<void()> before = {})
        : thread_([this, path, before = std::move(before)] {
              if (before)
                  before();
              SingleInstance instance(path);
              claim_ = instance.claim();
              error_ = instance.error();
              done_ = true;
              QMetaObject::invokeMethod(
                  QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
          }) {}
    ~Start() { thread_.join(); }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    bool done() const { return done_; }
    SingleInstance::Claim claim() const { return claim_; }
    // Once done.
    const std::string& error() const { return error_; }
    pthread_t handle() { return thread_.native_handle(); }

private:
    std::atomic<SingleInstance::Claim> claim_{SingleInstance::Claim::failed};
    std::string error_;
    std::atomic<bool> done_{false};
    std::thread thread_; // last: starts once the rest is ready
};

// Peers that have each sent part of a request, which the instance holds until the request deadline.
std::vector<std::unique_ptr<Peer>> partialRequests(const std::string& path, std::size_t count) {
    std::vector<std::unique_ptr<Peer>> peers;
    for (std::size_t i = 0; i < count; ++i) {
        peers.push_back(std::make_unique<Peer>(path));
        send(peers.back()->fd, "reo", 3, MSG_NOSIGNAL);
    }
    return peers;
}

// An attacker took the other places while the socket was quiet, each with part of a request, and now
// floods it: starts among the flood are answered, every one, and a test session's question waiting for
// the program's answer keeps its place.
TEST_F(ProgramTest, AFloodOfConnectionsCrowdsOutNeitherStartsNorAWaitingQuestion) {
    const std::string path = folder.filePath("quillmar-:11.socket").toStdString();
    SingleInstance first(path);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first) << first.error();
    int reopened = 0;
    const Subscription reopening = first.onReopen.own([&] { ++reopened; });
    std::vector<std::function<void()>> pending;
    const Subscription questions =
        first.onIdleQuestion.own([&](std::function<void()> answer) { pending.push_back(std::move(answer)); });
    Peer asking(path);
    send(asking.fd, "idle\n", 5, MSG_NOSIGNAL);
    ASSERT_TRUE(loop.runUntil([&] { return pending.size() == 1; }, 2s));
    const auto heldPlaces = partialRequests(path, SingleInstance::maxConnections - 1);
    loop.runFor(50ms);

    {
        const Flooder flooder(path, 1000);
        for (int start = 1; start <= 8; ++start) {
            Start later(path);
            EXPECT_TRUE(loop.runUntil([&] { return later.done(); }, 20s));
            EXPECT_EQ(later.claim(), SingleInstance::Claim::forwarded) << "start " << start;
        }
    }
    EXPECT_EQ(reopened, 8);
    ASSERT_FALSE(asking.dropped()) << "the waiting question was shed";
    pending.front()();
    char answer[4] = {};
    EXPECT_TRUE(loop.runUntil([&] { return recv(asking.fd, answer, 3, MSG_DONTWAIT | MSG_PEEK) == 3; }, 2s));
    EXPECT_STREQ(answer, "ok\n");
}

// A start's whole request is answered as it is accepted, without taking a place: even while questions
// waiting for the program's answer hold every place, which are never shed for it.
TEST_F(ProgramTest, AStartIsAnsweredWhileWaitingQuestionsHoldEveryPlace) {
    const std::string path = folder.filePath("quillmar-:13.socket").toStdString();
    SingleInstance first(path);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first) << first.error();
    std::vector<std::function<void()>> pending;
    const Subscription questions =
        first.onIdleQuestion.own([&](std::function<void()> answer) { pending.push_back(std::move(answer)); });
    std::vector<std::unique_ptr<Peer>> asking;
    for (std::size_t i = 0; i < SingleInstance::maxConnections; ++i) {
        asking.push_back(std::make_unique<Peer>(path));
        send(asking.back()->fd, "idle\n", 5, MSG_NOSIGNAL);
    }
    ASSERT_TRUE(loop.runUntil([&] { return pending.size() == asking.size(); }, 2s));

    {
        Start later(path);
        EXPECT_TRUE(loop.runUntil([&] { return later.done(); }, 5s));
        EXPECT_EQ(later.claim(), SingleInstance::Claim::forwarded);
    }
    for (const auto& answer : pending)
        answer();
    for (const auto& peer : asking) {
        char answer[4] = {};
        EXPECT_EQ(recv(peer->fd, answer, 3, MSG_DONTWAIT), 3);
        EXPECT_STREQ(answer, "ok\n");
    }
}

// Keeps the calling thread on the processor it runs on now, until it goes.
class OnThisProcessor {
public:
    OnThisProcessor() {
        sched_getaffinity(0, sizeof allowed_, &allowed_);
        CPU_ZERO(&one_);
        CPU_SET(sched_getcpu(), &one_);
        sched_setaffinity(0, sizeof one_, &one_);
    }
    ~OnThisProcessor() { sched_setaffinity(0, sizeof allowed_, &allowed_); }
    OnThisProcessor(const OnThisProcessor&) = delete;
    OnThisProcessor& operator=(const OnThisProcessor&) = delete;

    // Moves `thread` to this processor at idle priority: whenever this thread wakes, it takes the processor
    // from that one at once.
    void yieldingTo(pthread_t thread) const {
        pthread_setaffinity_np(thread, sizeof one_, &one_);
        const sched_param none{};
        pthread_setschedparam(thread, SCHED_IDLE, &none);
    }
    // Gives `thread` back its priority and processors.
    void release(pthread_t thread) const {
        const sched_param none{};
        pthread_setschedparam(thread, SCHED_OTHER, &none);
        pthread_setaffinity_np(thread, sizeof allowed_, &allowed_);
    }

private:
    cpu_set_t allowed_{};
    cpu_set_t one_{};
};

// A start on a busy machine may lose the processor between connecting and sending its request: the
// instance then reads nothing from it, and while part of a request holds every place it sheds the start
// first. The start asks again, and is answered once a place is free. To lose the processor there every
// time, the start runs at idle priority on the instance's processor: the instance, woken by its
// connection, runs before it sends.
TEST_F(ProgramTest, AStartShedBeforeItsRequestArrivedAsksAgain) {
    const std::string path = folder.filePath("quillmar-:12.socket").toStdString();
    SingleInstance first(path);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first) << first.error();
    int reopened = 0;
    const Subscription reopening = first.onReopen.own([&] { ++reopened; });
    auto heldPlaces = partialRequests(path, SingleInstance::maxConnections);
    loop.runFor(50ms);

    const OnThisProcessor processor;
    std::atomic<bool> go{false};
    Start later(path, [&] { go.wait(false); });
    processor.yieldingTo(later.handle());
    // From the loop, so that it is asleep when the start connects.
    loop.post([&] {
        go = true;
        go.notify_one();
    });
    loop.runFor(300ms);
    heldPlaces.clear();
    processor.release(later.handle());
    EXPECT_TRUE(loop.runUntil([&] { return later.done(); }, 5s));
    EXPECT_EQ(later.claim(), SingleInstance::Claim::forwarded);
    EXPECT_EQ(reopened, 1);
}

bool isSocket(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The runtime folder's files removed or replaced under the running instance, by a clean-up or by hand: it
// puts them back, and holds the lock file, so later starts reach it instead of starting a second one.
TEST_F(ProgramTest, TheInstancePutsBackItsRuntimeFiles) {
    const std::pair<const char*, std::function<void(const std::string&, const std::string&)>> cases[] = {
        {"the socket removed", [](const std::string& socket, const std::string&) { unlink(socket.c_str()); }},
        {"the lock file removed", [](const std::string&, const std::string& lock) { unlink(lock.c_str()); }},
        {"both removed",
         [](const std::string& socket, const std::string& lock) {
             unlink(socket.c_str());
             unlink(lock.c_str());
         }},
        {"a file in the socket's place",
         [](const std::string& socket, const std::string&) {
             unlink(socket.c_str());
             std::ofstream(socket) << "";
         }},
        {"another file moved onto the lock file",
         [](const std::string&, const std::string& lock) {
             std::ofstream(lock + ".new") << "";
             rename((lock + ".new").c_str(), lock.c_str());
         }},
    };
    int display = 30;
    for (const auto& [name, remove] : cases) {
        const std::string path =
            folder.filePath(QStringLiteral("quillmar-:%1.socket").arg(++display)).toStdString();
        const std::string lock = InstanceLock::pathFor(path);
        SingleInstance first(path);
        ASSERT_EQ(first.claim(), SingleInstance::Claim::first) << first.error();
        remove(path, lock);
        EXPECT_TRUE(
            loop.runUntil([&] { return isSocket(path) && InstanceLock(lock).holder() == getpid(); }, 2s))
            << name;
        EXPECT_EQ(InstanceLock(lock).take(), InstanceLock::Outcome::heldElsewhere) << name;
        struct stat info {};
        EXPECT_TRUE(lstat(path.c_str(), &info) == 0 && (info.st_mode & S_ISVTX)) << name;

        Start later(path);
        EXPECT_TRUE(loop.runUntil([&] { return later.done(); }, 5s)) << name;
        EXPECT_EQ(later.claim(), SingleInstance::Claim::forwarded) << name;
    }
}

// Another process of the user renames a link over the socket's path as the instance puts its socket back:
// just before the socket takes its place there, or just after. The link is replaced by the socket, and its
// target, a file of the user, keeps its mode and content.
TEST_F(ProgramTest, ALinkRenamedOverTheSocketIsNeitherTakenForItNorFollowed) {
    const std::string notes = folder.filePath("notes").toStdString();
    std::ofstream(notes) << "the user's notes";
    chmod(notes.c_str(), 0644);
    const auto linkOver = [&](const std::filesystem::path& socket) {
        const std::string link = socket.string() + ".link";
        symlink(notes.c_str(), link.c_str());
        rename(link.c_str(), socket.c_str());
    };
    const std::pair<const char*, MoveStep> moments[] = {
        {"before the socket takes its place",
         [&](const std::filesystem::path& from, const std::filesystem::path& to, Move how) {
             linkOver(to);
             return moveFile(from, to, how);
         }},
        {"once it has taken its place",
         [&](const std::filesystem::path& from, const std::filesystem::path& to, Move how) {
             const bool moved = moveFile(from, to, how);
             linkOver(to);
             return moved;
         }},
    };
    int display = 50;
    for (const auto& [name, step] : moments) {
        const std::string path =
            folder.filePath(QStringLiteral("quillmar-:%1.socket").arg(++display)).toStdString();
        int moves = 0;
        // The claim's move, then the put-back's, where the link comes.
        SingleInstance first(
            path, [&](const std::filesystem::path& from, const std::filesystem::path& to, Move how) {
                return ++moves == 2 ? step(from, to, how) : moveFile(from, to, how);
            });
        ASSERT_EQ(first.claim(), SingleInstance::Claim::first) << first.error();
        unlink(path.c_str());
        EXPECT_TRUE(loop.runUntil([&] { return moves >= 2 && isSocket(path); }, 2s)) << name;
        struct stat target {};
        ASSERT_EQ(stat(notes.c_str(), &target), 0);
        EXPECT_EQ(target.st_mode & 07777, 0644u) << name;
        std::string kept;
        std::getline(std::ifstream(notes), kept);
        EXPECT_EQ(kept, "the user's notes") << name;

        Start later(path);
        EXPECT_TRUE(loop.runUntil([&] { return later.done(); }, 5s)) << name;
        EXPECT_EQ(later.claim(), SingleInstance::Claim::forwarded) << name << ": " << later.error();
    }
}

// A link in the socket's place may lead to another program's socket: a start does not ask there, and,
// with nobody holding the lock, puts its own socket in the link's place.
TEST_F(ProgramTest, AStartAsksNoSocketALinkLeadsTo) {
    const std::string elsewhere = folder.filePath("elsewhere.socket").toStdString();
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    elsewhere.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 8), 0);
    const std::string path = folder.filePath("quillmar-:44.socket").toStdString();
    symlink(elsewhere.c_str(), path.c_str());

    SingleInstance start(path);
    EXPECT_EQ(start.claim(), SingleInstance::Claim::first) << start.error();
    pollfd asked{listening, POLLIN, 0};
    EXPECT_EQ(poll(&asked, 1, 0), 0) << "the start connected through the link";
    EXPECT_TRUE(isSocket(path));
    close(listening);
}

// A umask that takes the owner's own rights would leave the socket closed to later starts.
TEST_F(ProgramTest, AStrictUmaskLeavesTheSocketOpenToItsOwner) {
    const std::string path = folder.filePath("quillmar-:45.socket").toStdString();
    const mode_t before = umask(0277);
    SingleInstance first(path);
    const SingleInstance::Claim claimed = first.claim();
    umask(before);
    ASSERT_EQ(claimed, SingleInstance::Claim::first) << first.error();
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, unsigned{S_ISVTX | S_IRUSR | S_IWUSR});
    Start later(path);
    EXPECT_TRUE(loop.runUntil([&] { return later.done(); }, 5s));
    EXPECT_EQ(later.claim(), SingleInstance::Claim::forwarded) << later.error();
}

// Something other than the socket in its place keeps starts from the instance, however well it is: a
// start says what stands there and what to remove, not to end the instance.
TEST_F(ProgramTest, AStartSaysWhatStandsInTheSocketsPlace) {
    const auto saysToRemove = [](const std::string& error, const std::string& what, const std::string& path) {
        return error.find(what + ", not Quillmar's socket, stands at " + path + ": remove it") !=
                   std::string::npos &&
               error.find("kill") == std::string::npos;
    };
    // A running instance, whose socket someone replaced by a folder: it puts the socket back once the
    // folder goes.
    const std::string path = folder.filePath("quillmar-:46.socket").toStdString();
    SingleInstance first(path);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first) << first.error();
    unlink(path.c_str());
    mkdir(path.c_str(), 0700);

    // Beside it, the lock held by a start that does not listen, or by nobody.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool held;
    };
    const std::string notes = folder.filePath("notes").toStdString();
    std::ofstream(notes) << "";
    const Case cases[] = {
        {"a file", [](const std::string& at) { std::ofstream(at) << "mine"; }, true},
        {"a symbolic link", [&](const std::string& at) { symlink(notes.c_str(), at.c_str()); }, true},
        {"a folder", [](const std::string& at) { mkdir(at.c_str(), 0700); }, false},
    };
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<InstanceLock>> locks;
    for (const Case& c : cases) {
        paths.push_back(
            folder.filePath(QStringLiteral("quillmar-:%1.socket").arg(47 + paths.size())).toStdString());
        c.make(paths.back());
        if (c.held) {
            locks.push_back(std::make_unique<InstanceLock>(InstanceLock::pathFor(paths.back())));
            ASSERT_EQ(locks.back()->take(), InstanceLock::Outcome::taken);
        }
    }

    // Each start waits a while for the lock's holder to listen: all at once.
    std::vector<std::unique_ptr<Start>> starts;
    starts.push_back(std::make_unique<Start>(path));
    for (const std::string& at : paths)
        starts.push_back(std::make_unique<Start>(at));
    EXPECT_TRUE(loop.runUntil(
        [&] { return std::all_of(starts.begin(), starts.end(), [](const auto& s) { return s->done(); }); },
        10s));
    EXPECT_EQ(starts[0]->claim(), SingleInstance::Claim::failed);
    EXPECT_TRUE(saysToRemove(starts[0]->error(), "a folder", path)) << starts[0]->error();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(starts[i + 1]->claim(), SingleInstance::Claim::failed) << cases[i].what;
        EXPECT_TRUE(saysToRemove(starts[i + 1]->error(), cases[i].what, paths[i])) << starts[i + 1]->error();
    }
    std::string content;
    std::getline(std::ifstream(paths[0]), content);
    EXPECT_EQ(content, "mine") << "the file was replaced while another held the lock";

    rmdir(path.c_str());
    EXPECT_TRUE(loop.runUntil([&] { return isSocket(path); }, 2s));
    Start again(path);
    EXPECT_TRUE(loop.runUntil([&] { return again.done(); }, 5s));
    EXPECT_EQ(again.claim(), SingleInstance::Claim::forwarded) << again.error();
}

// A stopped instance takes no signal that would end it until it is resumed: a start says it is stopped, and
// how to resume or end it.
TEST_F(ProgramTest, AStartBesideAStoppedInstanceSaysHowToResumeOrEndIt) {
    const std::string path = folder.filePath("quillmar-:55.socket").toStdString();
    int results[2];
    ASSERT_EQ(pipe2(results, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, results[1], STDOUT_FILENO);
    char program[] = QUILLMAR_INSTANCE_CLAIMER;
    char* argv[] = {program, const_cast<char*>(path.c_str()), nullptr};
    pid_t instance = -1;
    ASSERT_EQ(posix_spawn(&instance, program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(results[1]);
    FILE* reading = fdopen(results[0], "r");
    char line[512] = {};
    pid_t pid = 0, child = 0;
    char outcome[16] = {};
    const bool claimed = std::fgets(line, sizeof line, reading) &&
                         std::sscanf(line, "%d %15s %d", &pid, outcome, &child) == 3 &&
                         std::string_view(outcome) == "first";
    fclose(reading);
    int status = 0;
    if (claimed && kill(instance, SIGSTOP) == 0 && waitpid(instance, &status, WUNTRACED) == instance) {
        SingleInstance later(path);
        EXPECT_EQ(later.claim(), SingleInstance::Claim::failed);
        const std::string number = std::to_string(instance);
        for (const std::string& said : {"(process " + number + ") holds", std::string("but is stopped"),
                                        "`kill -CONT " + number + "`", "`kill -KILL " + number + "`"})
            EXPECT_NE(later.error().find(said), std::string::npos) << later.error();
    }
    kill(instance, SIGKILL);
    waitpid(instance, nullptr, 0);
    if (child > 0)
        kill(child, SIGKILL);
    EXPECT_TRUE(claimed) << line;
    EXPECT_TRUE(WIFSTOPPED(status));
}

TEST(ProcessState, TheStateFollowsTheLastParenthesis) {
    const std::pair<std::string_view, std::optional<char>> cases[] = {
        {"4321 (quillmar) T 1 4321 4321 0 -1", 'T'},
        {"4321 (a) T (b) S 1", 'S'}, // a command name may hold
                                     // parentheses
        {"4321 (quillmar)", std::nullopt},
        {"4321 quillmar R", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [stat, state] : cases)
        EXPECT_EQ(stateIn(stat), state) << stat;
}

// Both files removed, and a start takes the lock file it creates before the instance puts it back: that
// start still finds the instance through the socket put back on the free path, and the instance holds the
// lock file once the start has gone.
TEST_F(ProgramTest, AStartHoldingALockFilePutBackFirstReachesTheInstance) {
    const std::string path = folder.filePath("quillmar-:40.socket").toStdString();
    const std::string lock = InstanceLock::pathFor(path);
    SingleInstance first(path);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first) << first.error();
    unlink(path.c_str());
    unlink(lock.c_str());
    {
        InstanceLock starting(lock);
        ASSERT_EQ(starting.take(), InstanceLock::Outcome::taken);
        EXPECT_TRUE(loop.runUntil([&] { return isSocket(path); }, 2s));
        Start later(path);
        EXPECT_TRUE(loop.runUntil([&] { return later.done(); }, 5s));
        EXPECT_EQ(later.claim(), SingleInstance::Claim::forwarded);
    }
    EXPECT_TRUE(
        loop.runUntil([&] { return InstanceLock(lock).take() == InstanceLock::Outcome::heldElsewhere; }, 3s));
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

TEST_F(ProgramTest, TheHostTellsNoResignationThatIsOverByItsTurn) {
    // A menu closing hands the focus away for a moment before the window manager gives it to the window
    // the menu opened: Qt reports the program inactive, and active again before the loop's next turn.
    QtProgramHost host(loop);
    QWidget opened;
    opened.show();
    opened.activateWindow();
    ASSERT_TRUE(loop.runUntil([&] { return host.isActive(); }, 2s));
    int resigned = 0;
    const Subscription resigns = host.observe(ProgramEvent::resignedActive, [&] { ++resigned; });
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    loop.runFor(100ms);
    EXPECT_EQ(resigned, 0) << "the window opened would be closed for a resignation that is over";
}

} // namespace
} // namespace quillmar
