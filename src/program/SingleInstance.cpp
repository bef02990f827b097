#include "program/SingleInstance.hpp"
#include "program/FolderEntryWatch.hpp"
#include "program/ProcessState.hpp"
#include "program/SingleInstanceProtocol.hpp"
#include "runtime/WeakGuard.hpp"

#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quillmar {

namespace {

constexpr int answerTimeoutSeconds = 3;
// Connections taken per turn of the loop, so that a flood of them cannot hold the loop.
constexpr int acceptsPerTurn = 32;
// After the process ran out of descriptors, a pause before accepting again.
constexpr std::chrono::milliseconds acceptPause{100};
// Between a start's attempts to reach the instance.
constexpr std::chrono::milliseconds askInterval{20};
// Between attempts to put back the runtime files while another process holds the lock file now there.
constexpr std::chrono::milliseconds keepInterval{1000};
// Sticky: clean-ups of the runtime folder leave the file however long it goes unread.
constexpr mode_t socketMode = S_ISVTX | S_IRUSR | S_IWUSR;

using namespace instanceProtocol;

constexpr const char* notAnswered =
    "another Quillmar is running but did not answer; it may still be starting: try again in a moment";
constexpr const char* turnedAway = "another Quillmar is running but turned every request away, as it does "
                                   "while too many connections reach it at once: try again in a moment";

// A Unix socket address for `path`, or none when the path does not fit one.
std::optional<sockaddr_un> addressOf(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

// The socket file at `path`, a link not followed; none when something else stands there, or nothing.
std::optional<SocketFile> socketAt(const std::string& path, mode_t* mode = nullptr) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
        return std::nullopt;
    if (mode)
        *mode = info.st_mode & 07777;
    return SocketFile{info.st_dev, info.st_ino};
}

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

enum class Ask {
    answered,
    nobody,  // no socket, or nobody listens on it
    dropped, // closed without an answer: the listener was shedding connections, or is none of ours
    silent,  // no answer in time
};

// Asks whoever listens at `address` to reopen, once. Only a socket is asked: a link there may lead to
// another program's.
Ask askOnce(const sockaddr_un& address) {
    if (!socketAt(address.sun_path))
        return Ask::nobody;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return Ask::nobody;
    // Bounds the connect (a full backlog), the request and the answer alike.
    const timeval timeout{answerTimeoutSeconds, 0};
    setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return errno == EAGAIN || errno == EINTR ? Ask::silent : Ask::nobody;
    if (::send(socket.get(), reopenRequest.data(), reopenRequest.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(reopenRequest.size()))
        return errno == EAGAIN ? Ask::silent : Ask::dropped;
    std::string answer;
    char chunk[16];
    while (answer.size() < acknowledgement.size()) {
        const ssize_t got = ::recv(socket.get(), chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return Ask::silent;
        if (got <= 0)
            break;
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    return answer.starts_with(acknowledgement) ? Ask::answered : Ask::dropped;
}

// Asks until answered or until the start's deadline has passed. A dropped request is asked again; so is
// one that found nobody when `awaitListener`, as while another start holds the lock and is about to
// listen.
Ask askToReopen(const sockaddr_un& address, bool awaitListener) {
    const auto deadline = std::chrono::steady_clock::now() + SingleInstance::startDeadline;
    for (;;) {
        const Ask asked = askOnce(address);
        const bool again = asked == Ask::dropped || (asked == Ask::nobody && awaitListener);
        if (!again || std::chrono::steady_clock::now() >= deadline)
            return asked;
        std::this_thread::sleep_for(askInterval);
    }
}

// What stands at `path` when it is something, but not a socket of the user: "a folder", "a file", …
std::optional<std::string> notASocketAt(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || (S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid()))
        return std::nullopt;
    if (S_ISDIR(info.st_mode))
        return "a folder";
    if (S_ISREG(info.st_mode))
        return "a file";
    if (S_ISLNK(info.st_mode))
        return "a symbolic link";
    if (S_ISFIFO(info.st_mode))
        return "a named pipe";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "a device file";
    return "a socket of another user";
}

// What to do when `what` stands where the socket belongs.
std::string inTheSocketsPlace(const std::string& what, const std::string& path) {
    return what + ", not Quillmar's socket, stands at " + path + ": remove it, then start Quillmar again";
}

// A name beside `path` for a socket being made ready, that no other program uses: a dot file, no longer
// than the socket's own name, so it fits a socket address wherever the path does.
std::string temporaryBeside(const std::string& path) {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = (std::filesystem::path(path).parent_path() / ".quillmar-").string();
    for (int i = 0; i < 6; ++i)
        name += letters[random() % letters.size()];
    return name;
}

// A socket listening at `path`, owner-only and sticky, that takes its place there in one rename, over
// whatever stands there when `replace`; its descriptor, or -1 with `error` set. `file` is then the socket
// file at the path. It is bound, and its mode settled, under a name of its own first: every process of the
// user may change what stands at `path`, and what one puts there meanwhile (a link to a file of the user)
// must neither be taken for the socket nor have its mode changed. The rename follows no link, and a start
// finds the path either as it was or holding a socket that listens.
int listenAt(const std::string& path, bool replace, const MoveStep& place, std::optional<SocketFile>& file,
             std::string& error) {
    Descriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (listening.get() < 0) {
        error = systemError("cannot make the instance socket");
        return -1;
    }
    // Linux gives the socket file the mode of the unbound socket, less the umask: owner only from its first
    // moment.
    ::fchmod(listening.get(), socketMode);
    std::string temporary;
    for (int attempt = 1;; ++attempt) {
        temporary = temporaryBeside(path);
        const std::optional<sockaddr_un> address = addressOf(temporary);
        if (address &&
            ::bind(listening.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
            break;
        if (!address || errno != EADDRINUSE || attempt == 8) {
            error = systemError("cannot make the instance socket beside " + path);
            return -1;
        }
    }
    mode_t mode = 0;
    const std::optional<SocketFile> bound = socketAt(temporary, &mode);
    // A umask that takes the owner's own rights would leave the socket closed to later starts.
    const bool ready = bound && (mode == socketMode || ::fchmodat(AT_FDCWD, temporary.c_str(), socketMode,
                                                                  AT_SYMLINK_NOFOLLOW) == 0);
    if (!ready || ::listen(listening.get(), SOMAXCONN) != 0 ||
        !place(temporary, path, replace ? Move::replacing : Move::whereNone)) {
        const int reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
        const std::optional<std::string> other = notASocketAt(path);
        error = other ? inTheSocketsPlace(*other, path) : systemError("cannot listen on " + path);
        return -1;
    }
    file = bound;
    return listening.release();
}

// Whether `path` still names the socket file `file` (a change of its mode or times leaves it the same
// file); a link to it is not it.
bool inPlace(const std::string& path, const std::optional<SocketFile>& file) {
    return file && socketAt(path) == file;
}

} // namespace

class SingleInstance::Server {
public:
    Server(SingleInstance& owner, int listening)
        : owner_(owner), listening_(listening), listener_(listening, QSocketNotifier::Read) {
        QObject::connect(&listener_, &QSocketNotifier::activated, &listener_, [this] { accept(); });
        pause_.setSingleShot(true);
        QObject::connect(&pause_, &QTimer::timeout, &pause_, [this] { listener_.setEnabled(true); });
        reaper_.setSingleShot(true);
        QObject::connect(&reaper_, &QTimer::timeout, &reaper_, [this] { retired_.clear(); });
    }
    ~Server() { listener_.setEnabled(false); }

    // Takes connections on `listening` from now on, instead of a socket whose file is gone; what waits
    // on that one is dropped, and asks again.
    void listenOn(int listening) {
        listener_.setEnabled(false);
        pause_.stop();
        listening_.reset(listening);
        listener_.setSocket(listening);
        listener_.setEnabled(true);
    }

private:
    struct Connection {
        explicit Connection(int fd) : socket(fd), notifier(fd, QSocketNotifier::Read) {}
        Descriptor socket;
        QSocketNotifier notifier;
        QTimer deadline;
        std::string received;
        std::uint64_t number = 0;
        bool answering = false; // a whole question waits for the program's answer
    };
    using Connections = std::list<Connection>;

    // How much of a request a connection has shown: the least is dropped first when too many are open.
    static int progress(const Connection& connection) {
        if (connection.answering)
            return 2;
        return connection.received.empty() ? 0 : 1;
    }

    void accept() {
        for (int taken = 0; taken < acceptsPerTurn; ++taken) {
            const int fd = ::accept4(listening_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // The pending connection stays queued; waiting on it now would spin the loop.
                    listener_.setEnabled(false);
                    pause_.start(acceptPause);
                }
                return;
            }
            // Read on its notifier's turn, or at once when room must be made: a start sends its request
            // as it connects, and is answered rather than shed.
            watch(fd);
            if (open_.size() > maxConnections)
                makeRoom();
        }
    }

    // Reads what the held connections have sent since, which may complete their requests; then, if still
    // too many are open, drops the one that has shown least of a request, the oldest among equals.
    void makeRoom() {
        for (auto at = open_.begin(); at != open_.end() && open_.size() > maxConnections;) {
            const auto next = std::next(at);
            if (!at->answering)
                read(at);
            at = next;
        }
        if (open_.size() > maxConnections)
            retire(std::min_element(open_.begin(), open_.end(), [](const Connection& a, const Connection& b) {
                return progress(a) < progress(b);
            }));
    }

    void watch(int fd) {
        Connection& connection = open_.emplace_back(fd);
        connection.number = ++connections_;
        const auto at = std::prev(open_.end());
        QObject::connect(&connection.notifier, &QSocketNotifier::activated, &connection.notifier,
                         [this, at] { read(at); });
        connection.deadline.setSingleShot(true);
        QObject::connect(&connection.deadline, &QTimer::timeout, &connection.deadline,
                         [this, at] { retire(at); });
        connection.deadline.start(requestDeadline);
    }

    void read(Connections::iterator at) {
        char chunk[64];
        const ssize_t got = ::recv(at->socket.get(), chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got <= 0) {
            retire(at);
            return;
        }
        at->received.append(chunk, static_cast<std::size_t>(got));
        const Received received = classify(at->received);
        if (received == Received::incomplete)
            return;
        if (received == Received::idle && owner_.onIdleQuestion) {
            question(at);
            return;
        }
        if (received == Received::reopen)
            ::send(at->socket.get(), acknowledgement.data(), acknowledgement.size(), MSG_NOSIGNAL);
        retire(at);
        if (received == Received::reopen && owner_.onReopen)
            owner_.onReopen();
    }

    // Holds the connection until the program answers; it reads nothing more meanwhile.
    void question(Connections::iterator at) {
        at->answering = true;
        at->notifier.setEnabled(false);
        at->deadline.start(idleDeadline);
        const std::uint64_t number = at->number;
        owner_.onIdleQuestion([this, alive = guard_.weak(), number] {
            if (!alive)
                return;
            const auto found = std::find_if(open_.begin(), open_.end(),
                                            [number](const Connection& c) { return c.number == number; });
            if (found == open_.end())
                return;
            ::send(found->socket.get(), acknowledgement.data(), acknowledgement.size(), MSG_NOSIGNAL);
            retire(found);
        });
    }

    // Closes a connection at once; its notifier and timer, which may be signalling right now, are
    // destroyed on a later turn.
    void retire(Connections::iterator at) {
        at->notifier.setEnabled(false);
        at->deadline.stop();
        at->socket.reset();
        retired_.splice(retired_.end(), open_, at);
        reaper_.start(0);
    }

    SingleInstance& owner_;
    Descriptor listening_;
    QSocketNotifier listener_;
    QTimer pause_;
    QTimer reaper_;
    Connections open_;
    Connections retired_;
    std::uint64_t connections_ = 0;
    // Lets an answer that comes after the server went notice it.
    LifetimeGuard guard_; // last: expires first
};

std::string SingleInstance::socketPath(const std::string& display) {
    // Qt checks that the folder is the user's own and not open to others.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    QString name = QString::fromStdString(display);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(folder).filePath(QStringLiteral("quillmar-%1.socket").arg(name)).toStdString();
}

SingleInstance::SingleInstance(std::string socketPath, MoveStep place)
    : path_(std::move(socketPath)), lock_(InstanceLock::pathFor(path_)),
      place_(place ? std::move(place) : MoveStep(moveFile)) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim() {
    if (path_.empty()) {
        error_ = "no runtime folder for the instance socket: XDG_RUNTIME_DIR names no folder of yours "
                 "that only you can use; set XDG_RUNTIME_DIR to one (usually /run/user/" +
                 std::to_string(getuid()) + ")";
        return Claim::failed;
    }
    const std::optional<sockaddr_un> address = addressOf(path_);
    if (!address) {
        error_ = "the instance socket's path " + path_ + " is " + std::to_string(path_.size()) +
                 " bytes long, more than the " + std::to_string(sizeof(sockaddr_un::sun_path) - 1) +
                 " a local socket allows; set XDG_RUNTIME_DIR to a shorter folder";
        return Claim::failed;
    }
    const InstanceLock::Outcome lock = lock_.take();
    if (lock == InstanceLock::Outcome::failed) {
        error_ = lock_.error();
        return Claim::failed;
    }
    // A start that holds the lock listens, or is about to; an older build, which takes no lock, may listen
    // all the same.
    const bool another = lock == InstanceLock::Outcome::heldElsewhere;
    const Ask asked = askToReopen(*address, another);
    if (asked == Ask::answered)
        return Claim::forwarded;
    if (asked == Ask::dropped) {
        error_ = turnedAway;
        return Claim::failed;
    }
    // Its holder listens within moments of taking the lock, and puts the socket back when it goes.
    if (another) {
        error_ = unanswered();
        return Claim::failed;
    }
    if (asked == Ask::silent) {
        error_ = notAnswered;
        return Claim::failed;
    }
    // Nobody listens and no other start can be binding: whatever socket is there was left by an instance
    // that ended.
    const int listening = listenAt(path_, true, place_, socketFile_, error_);
    if (listening < 0)
        return Claim::failed;
    server_ = std::make_unique<Server>(*this, listening);
    watchRuntimeFiles();
    return Claim::first;
}

std::string SingleInstance::unanswered() const {
    const pid_t holder = lock_.holder();
    const std::string pid = std::to_string(holder);
    const std::string who = "another Quillmar" + (holder > 0 ? " (process " + pid + ")" : std::string()) +
                            " holds " + lock_.path();
    // The holder may be well: what stands there keeps it from listening, and starts from reaching it.
    if (const std::optional<std::string> other = notASocketAt(path_))
        return who + ", but " + inTheSocketsPlace(*other, path_);
    if (holder <= 0)
        return who + " but does not answer on " + path_ + "; end it, then start Quillmar again";
    // A stopped process takes no signal but SIGKILL and SIGCONT until it is resumed.
    if (isStopped(holder))
        return who + " but is stopped, so it does not answer: resume it with `kill -CONT " + pid +
               "` or end it with `kill -KILL " + pid + "`, then start Quillmar again";
    return who + " but does not answer on " + path_ + "; end it with `kill " + pid + "` (`kill -KILL " + pid +
           "` if it stays), then start Quillmar again";
}

void SingleInstance::watchRuntimeFiles() {
    const std::filesystem::path socket(path_);
    const std::filesystem::path lock(lock_.path());
    watch_ = std::make_unique<FolderEntryWatch>(
        socket.parent_path().string(), std::vector{socket.filename().string(), lock.filename().string()},
        [this] { keepRuntimeFiles(); });
    retry_ = std::make_unique<QTimer>();
    retry_->setSingleShot(true);
    QObject::connect(retry_.get(), &QTimer::timeout, retry_.get(), [this] { keepRuntimeFiles(); });
}

void SingleInstance::keepRuntimeFiles() {
    const InstanceLock::Outcome lock = lock_.keep();
    if (!inPlace(path_, socketFile_)) {
        // Only the lock's holder replaces what is there; a socket on a free path cannot take another's
        // place, and a start that holds the lock file now there finds this instance through it.
        std::string error;
        const int listening =
            listenAt(path_, lock == InstanceLock::Outcome::taken, place_, socketFile_, error);
        if (listening >= 0)
            server_->listenOn(listening);
    }
    if (lock == InstanceLock::Outcome::heldElsewhere)
        retry_->start(keepInterval);
}

} // namespace quillmar
