// Claims the instance socket at the path it is given, as a start of the program does, once its standard
// input ends, so that a test can release several starts at once. Prints one line, "PID first CHILD",
// "PID forwarded" or "PID failed: WHY"; the first has started a long-lived child, as the program starts
// applications, and answers later starts until it is killed.
//
//   quillmar_instance_claimer SOCKET_PATH

#include "program/SingleInstance.hpp"

#include <QCoreApplication>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {

void report(const std::string& line) {
    const std::string whole = std::to_string(getpid()) + " " + line + "\n";
    // One write, so that lines of several claimers on one pipe do not mix.
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, whole.data(), whole.size());
}

pid_t startChild() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char sleep[] = "sleep", seconds[] = "60";
    char* argv[] = {sleep, seconds, nullptr};
    pid_t child = -1;
    if (posix_spawnp(&child, "sleep", &actions, nullptr, argv, environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SOCKET_PATH\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    quillmar::SingleInstance instance(argv[1]);
    switch (instance.claim()) {
    case quillmar::SingleInstance::Claim::forwarded:
        report("forwarded");
        return 0;
    case quillmar::SingleInstance::Claim::failed:
        report("failed: " + instance.error());
        return 1;
    case quillmar::SingleInstance::Claim::first:
        break;
    }
    report("first " + std::to_string(startChild()));
    return QCoreApplication::exec();
}
