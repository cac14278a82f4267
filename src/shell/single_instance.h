#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

namespace hc {

// One running instance per user. The first start listens on a local channel named after the
// application identifier and the user; a later start hands its command line and working
// directory over and ends. The first answers by asking for its window. The claim itself is
// guarded by a lock file that the first start holds while it runs: where a local channel accepts
// two listeners (Windows), two starts at the same moment still make one instance.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString channel, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The channel of this user for the application identifier.
    static QString channelFor(const QString& appIdentifier);

    // True when this process is the first and now listens; false when another instance runs
    // and was handed this start.
    bool claim(const QStringList& arguments, const QString& workingDirectory);

Q_SIGNALS:
    void secondStart();

private:
    bool handOver(const QByteArray& message);
    bool handOverPatiently(const QByteArray& message);
    void accept();

    QString m_channel;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace hc
