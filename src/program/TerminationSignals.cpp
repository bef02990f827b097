#include "program/TerminationSignals.hpp"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quillmar {

namespace {

// A signal handler can reach nothing but globals: the pipe's two ends.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a pending signal: dropping this one loses nothing.
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

struct TerminationSignals::Notifier {
    explicit Notifier(int fd) : notifier(fd, QSocketNotifier::Read) {}
    QSocketNotifier notifier;
};

TerminationSignals::TerminationSignals() {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
    // A closed terminal ends the program as the others do, unless it was started to ignore that (nohup).
    struct sigaction hangUp {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        hangUpHandled_ = sigaction(SIGHUP, &action, nullptr) == 0;
}

TerminationSignals::~TerminationSignals() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    if (hangUpHandled_)
        std::signal(SIGHUP, SIG_DFL);
    notifier_.reset();
    for (int& end : signalPipe) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

void TerminationSignals::watch(std::function<void(int)> handler) {
    if (signalPipe[0] < 0)
        return;
    handler_ = std::move(handler);
    notifier_ = std::make_unique<Notifier>(signalPipe[0]);
    QObject::connect(&notifier_->notifier, &QSocketNotifier::activated, &notifier_->notifier, [this] {
        unsigned char byte = 0;
        while (read(signalPipe[0], &byte, 1) == 1)
            if (handler_)
                handler_(byte);
    });
}

} // namespace quillmar
