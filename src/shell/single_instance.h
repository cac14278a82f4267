#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

namespace hc {

// One running instance per user. The first start takes a lock file in the user's own folder and
// holds it while it runs, then listens on a local channel named after the application identifier
// and the user; a later start hands its command line and working directory over and ends, but
// only when the lock is held by another live process. The first answers by asking for its
// window. Whoever merely listens on the channel without the lock cannot keep the program from
// starting: on Windows a later start writes only to the pipe whose server process holds the lock;
// elsewhere the channel is a socket in the user's owner-only runtime folder.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString channel, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The channel of this user for the application identifier.
    static QString channelFor(const QString& appIdentifier);
    // What the local server listens on for `channel`: the pipe name on Windows, elsewhere the
    // absolute path of a socket in the user's runtime folder.
    static QString serverNameFor(const QString& channel);

    // True when this process is the first and now listens; false when another instance runs
    // and was handed this start.
    bool claim(const QStringList& arguments, const QString& workingDirectory);

Q_SIGNALS:
    void secondStart();

private:
    bool handOver(const QByteArray& message, qint64 holder);
    bool handOverPatiently(const QByteArray& message, const QLockFile& lock);
    void accept();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace hc
