#include "platform/linux/Programs.hpp"

#include "platform/linux/ColonList.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace quillmar {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// posix_spawn's attributes and file actions, released on every path out.
class SpawnSetup {
public:
    SpawnSetup() {
        ok_ = ::posix_spawnattr_init(&attributes_) == 0;
        ok_ = ::posix_spawn_file_actions_init(&actions_) == 0 && ok_;
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // 0, or the errno of the step that failed.
    int prepare() {
        if (!ok_)
            return ENOMEM;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        if (const int error = ::posix_spawnattr_setsigmask(&attributes_, &none))
            return error;
        if (const int error = ::posix_spawnattr_setsigdefault(&attributes_, &all))
            return error;
        const short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID;
        if (const int error = ::posix_spawnattr_setflags(&attributes_, flags))
            return error;
        return ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }

    const posix_spawnattr_t* attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

private:
    posix_spawnattr_t attributes_{};
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

} // namespace

bool isInstalledProgram(std::string_view program, const char* searchPath) {
    if (program.empty())
        return false;
    const std::string name(program);
    if (std::filesystem::path(name).is_absolute())
        return isExecutableFile(name);
    for (const auto folder : colonList(searchPath != nullptr ? searchPath : "/bin:/usr/bin")) {
        // An empty entry is the current folder, as execvp reads it.
        const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
        if (isExecutableFile(candidate))
            return true;
    }
    return false;
}

SpawnResult spawnProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front().empty())
        return {-1, ENOENT};
    SpawnSetup setup;
    if (const int error = setup.prepare())
        return {-1, error};
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // glibc and musl report a failed exec here (their child tells the parent before it exits), so a
    // missing program is an error now, not an early exit later.
    const int error =
        ::posix_spawnp(&pid, argv.front(), setup.actions(), setup.attributes(), argv.data(), environ);
    if (error != 0)
        return {-1, error};
    return {pid, 0};
}

} // namespace quillmar
