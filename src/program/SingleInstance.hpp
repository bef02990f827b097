#pragma once

// One running Quillmar per user and X display. The first to start locks a file beside its socket for
// its whole life and listens on a local socket in the user's runtime folder, readable by the owner only;
// a later start connects, asks it to reopen (open its settings window) and ends. A start that finds the
// lock held waits a moment for its holder to listen. A socket left by an instance that died is replaced,
// by the lock's holder only. Both files carry the sticky bit, which keeps clean-ups of the runtime folder
// from taking them; removed all the same, the running instance puts them back at once, so that later
// starts still find it instead of starting a second one. What stands at the socket's path is taken for the
// socket only when it is the very socket file this instance bound: anything else there (a link, a file)
// is replaced, and never has its mode changed.
//
// The socket is open to every process of the user, so the listener holds little for any of them: a
// connection may send one request's worth of bytes within a second, and only a few stay open at once.
// A whole request is answered as soon as it is read, so that a flood of connections cannot crowd out a
// start's.
//
// Needs the Qt application object; answers reopen requests on the main loop.

#include "platform/AtomicFile.hpp"
#include "program/SingleInstanceLock.hpp"
#include "runtime/OwnedCallback.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

class QTimer;

namespace quillmar {

class FolderEntryWatch;

// Which socket file stands at a path (lstat's device and inode).
struct SocketFile {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const SocketFile&, const SocketFile&) = default;
};

class SingleInstance {
public:
    enum class Claim {
        first,     // this process is the instance and now listens
        forwarded, // a running instance took the reopen request
        failed,    // neither: see error()
    };

    // Connections held open at once; one beyond them drops the one that has sent least of a request,
    // the oldest among equals.
    static constexpr std::size_t maxConnections = 8;
    // How long a connection may take to send its request.
    static constexpr std::chrono::milliseconds requestDeadline{1000};
    // How long a start keeps asking while the lock's holder does not listen yet, or drops its request.
    static constexpr std::chrono::milliseconds startDeadline{3000};

    // The socket for `display` in the user's runtime folder ($XDG_RUNTIME_DIR), or empty when there is
    // no usable runtime folder.
    static std::string socketPath(const std::string& display);

    // `place` moves a socket made ready under a name of its own to the socket's path (moveFile unless a
    // test steps in, to act as another process would at that moment).
    explicit SingleInstance(std::string socketPath, MoveStep place = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Claim claim();
    const std::string& error() const { return error_; }

    // Called on the main loop for each reopen request from a later start.
    OwnedCallback<> onReopen;

    // Takes "idle" questions, for test sessions only: each is handed to `ask` with an answer to call
    // once the program is idle; a question left unanswered is dropped after `idleDeadline`. Without it
    // they are no request.
    OwnedCallback<std::function<void()>> onIdleQuestion;
    static constexpr std::chrono::milliseconds idleDeadline{30000};

private:
    class Server;
    friend class Server;

    // What a start says when the lock's holder does not answer: what stands in the socket's place, or
    // which process holds the lock and how to resume or end it.
    std::string unanswered() const;
    void watchRuntimeFiles();
    void keepRuntimeFiles();

    std::string path_;
    std::string error_;
    InstanceLock lock_; // released after the server stops listening
    MoveStep place_;
    std::optional<SocketFile> socketFile_; // the socket file this instance bound
    std::unique_ptr<Server> server_;
    std::unique_ptr<FolderEntryWatch> watch_;
    std::unique_ptr<QTimer> retry_;
};

} // namespace quillmar
