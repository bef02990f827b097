#include "app/SingleInstance.hpp"
#include "app/TerminationSignals.hpp"
#include "runtime/qt/QtLoop.hpp"
#include "views/QtProgramHost.hpp"

#include <QApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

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
    first.onReopen([&] { ++reopened; });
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
    EXPECT_EQ(SingleInstance(std::string()).claim(), SingleInstance::Claim::failed);
}

TEST_F(ProgramTest, TerminationSignalsArriveOnTheLoop) {
    TerminationSignals termination;
    ASSERT_TRUE(termination.installed());
    std::vector<int> received;
    std::raise(SIGTERM); // before watching: it waits in the pipe
    termination.watch([&](int number) { received.push_back(number); });
    std::raise(SIGINT);
    EXPECT_TRUE(loop.runUntil([&] { return received.size() == 2; }, 2s));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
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
