/*
 * Makes sure that one copy of the program serves a data root for each user. Start takes a lock
 * file, tries to reach a running copy over a local socket whose name is derived from the root, and
 * either hands its arguments over or begins to listen itself; the lock is held across both steps,
 * so two copies starting together cannot both find nobody there. In the listening copy, Accept and
 * Read run from the event loop, collect one message per connection, store it in LastCommandLine,
 * answer with one byte and then call OnOtherInstance.
 */
#include "shell/startup/InstanceManager.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

namespace orbela::shell {

namespace {

// Message: a 32-bit length, then the arguments in UTF-8 separated by NUL.
// Answer: one byte, 1 when the hand-over was taken.
QByteArray Encode(const QStringList& arguments)
{
    // The length counts UTF-8 bytes, not characters: the arguments "a" and "bc" give the 4-byte
    // payload a, NUL, b, c and a message of 8 bytes.
    QByteArray payload = arguments.join(QChar(u'\0')).toUtf8();
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << static_cast<quint32>(payload.size());
    message.append(payload);
    return message;
}

constexpr quint32 kMaxMessage = 1 << 20;

} // namespace

TInstanceManager::TInstanceManager(QObject* parent) : QObject(parent) {}

TInstanceManager::~TInstanceManager()
{
    if (server_)
        server_->close();
    LastCommandLine.clear();
}

QString TInstanceManager::ServerName(const QString& dataRoot)
{
    QString root = dataRoot;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo fi(root);
    // The canonical path resolves symbolic links, so different spellings of one existing folder
    // lead to the same socket; a folder that does not exist yet is only made absolute and tidied.
    root = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
    const QByteArray key = QByteArray::number(static_cast<qulonglong>(getuid())) + '\0' + root.toUtf8();
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // Short: a socket path is limited to about a hundred bytes.
    return dir + QStringLiteral("/orbela-%1-%2")
                     .arg(getuid())
                     .arg(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24)));
}

QString TInstanceManager::GatePath(const QString& dataRoot)
{
    return ServerName(dataRoot) + QStringLiteral(".gate");
}

TInstanceManager::TResult TInstanceManager::Start(const QString& dataRoot, const QStringList& arguments,
                                                  int timeoutMs)
{
    const QString name = ServerName(dataRoot);
    QLockFile gate(GatePath(dataRoot));
    gate.setStaleLockTime(0); // only a dead owner makes it stale
    // One deadline covers the whole start: if the gate takes 3000 of 5000 ms, about 2000 remain
    // for connecting and for the answer.
    const QDeadlineTimer deadline(timeoutMs);
    if (!gate.tryLock(timeoutMs)) {
        error_ = QStringLiteral("gate not acquired");
        return TResult::TimedOut;
    }

    if (WhileGateHeld)
        WhileGateHeld();

    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
        socket.write(Encode(arguments));
        socket.flush();
        bool taken = false;
        // The waits block without an event loop, which may not be running this early. A wait that
        // brings nothing returns to these conditions, which end the loop on a disconnect or at the
        // deadline.
        while (!taken && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
            if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(static_cast<int>(
                                                   std::max<qint64>(1, deadline.remainingTime())))) {
                char answer = 0;
                taken = socket.getChar(&answer) && answer > 0;
                break;
            }
        }
        socket.disconnectFromServer();
        if (taken)
            return TResult::HandedOver;
        // A running copy that does not answer: never start a second one beside it.
        error_ = QStringLiteral("the running copy did not answer");
        return TResult::TimedOut;
    }

    // Nobody listens: a socket file left by a crashed copy is removed first.
    QLocalServer::removeServer(name);
    server_ = std::make_unique<QLocalServer>();
    // The access option takes effect only when it is set before listen.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        error_ = server_->errorString();
        server_.reset();
        return TResult::Failed;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &TInstanceManager::Accept);
    return TResult::First; // the gate opens as it goes out of scope
}

void TInstanceManager::Accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        // Bytes that came before readyRead was connected would raise no further signal, so they
        // are read here.
        if (socket->bytesAvailable() > 0)
            Read(socket);
    }
}

void TInstanceManager::Read(QLocalSocket* socket)
{
    if (socket->property("done").toBool())
        return;
    if (socket->bytesAvailable() < 4)
        return;
    // Only peeked: while the message is incomplete the length stays in the buffer, and the next
    // readyRead starts again from it.
    QDataStream in(socket->peek(4));
    quint32 size = 0;
    in >> size;
    if (size > kMaxMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(size))
        return;
    socket->read(4);
    const QString text = QString::fromUtf8(socket->read(size));
    socket->setProperty("done", true);
    // Splitting an empty text would give a list with one empty string, so an empty payload is
    // turned into an empty list.
    LastCommandLine = text.isEmpty() ? QStringList() : text.split(QChar(u'\0'));
    LastCommandData = 0;
    // The answer leaves before the hook runs, so the waiting copy can end without depending on how
    // long the hook takes.
    socket->putChar(1);
    socket->flush();
    if (OnOtherInstance)
        OnOtherInstance();
}

} // namespace orbela::shell
