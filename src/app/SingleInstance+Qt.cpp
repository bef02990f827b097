/*
 * Keeps one instance per socket path: claim() first tries to hand a reopen request to a listener
 * on the path and becomes the listener itself only when no connection is made. The listening side
 * works from Qt signals, so it answers only while an event loop runs. The handler given to
 * onReopen() is looked up when a request arrives, so it may be set after claim().
 */
#include "app/SingleInstance.hpp"

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QStandardPaths>

namespace quillmar {

namespace {

// Applies to each wait by itself, so claim() can block for longer than this in all.
constexpr int answerTimeoutMilliseconds = 3000;
const QByteArray reopenRequest = "reopen\n";
const QByteArray acknowledgement = "ok\n";

} // namespace

struct SingleInstance::Server {
    QLocalServer server;
};

std::string SingleInstance::socketPath(const std::string& display) {
    // Qt checks that the folder is the user's own and not open to others.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    // A slash would add a folder level; the display "a/b" gives quillmar-a_b.socket.
    QString name = QString::fromStdString(display);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(folder).filePath(QStringLiteral("quillmar-%1.socket").arg(name)).toStdString();
}

SingleInstance::SingleInstance(std::string socketPath) : path_(std::move(socketPath)) {}

// Defaulted here, where Server is complete and can be deleted.
SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim() {
    if (path_.empty()) {
        error_ = "no runtime folder for the instance socket (XDG_RUNTIME_DIR)";
        return Claim::failed;
    }
    const QString path = QString::fromStdString(path_);
    {
        QLocalSocket running;
        running.connectToServer(path);
        if (running.waitForConnected(answerTimeoutMilliseconds)) {
            running.write(reopenRequest);
            running.waitForBytesWritten(answerTimeoutMilliseconds);
            QByteArray answer;
            // The answer may come in pieces, such as "o" and then the rest; a timeout or a closed
            // connection also ends the loop.
            while (answer.size() < acknowledgement.size() &&
                   running.waitForReadyRead(answerTimeoutMilliseconds))
                answer += running.readAll();
            if (answer.startsWith(acknowledgement))
                return Claim::forwarded;
            error_ = "another Quillmar is running but did not answer";
            return Claim::failed;
        }
    }
    // Nobody listens: whatever socket is there was left by an instance that ended.
    QLocalServer::removeServer(path);
    server_ = std::make_unique<Server>();
    server_->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->server.listen(path)) {
        // The text is read before reset() destroys the server that holds it.
        error_ = "cannot listen on " + path_ + ": " + server_->server.errorString().toStdString();
        server_.reset();
        return Claim::failed;
    }
    QLocalServer* listening = &server_->server;
    QObject::connect(listening, &QLocalServer::newConnection, listening, [this, listening] {
        while (QLocalSocket* client = listening->nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
                // Part of a line stays buffered until the next signal.
                if (!client->canReadLine())
                    return;
                const QByteArray line = client->readLine(64);
                // Answered before the handler runs, so the waiting instance does not depend on how
                // long that takes.
                client->write(acknowledgement);
                client->flush();
                client->disconnectFromServer();
                if (line == reopenRequest && reopen_)
                    reopen_();
            });
        }
    });
    return Claim::first;
}

void SingleInstance::onReopen(std::function<void()> handler) {
    reopen_ = std::move(handler);
}

} // namespace quillmar
