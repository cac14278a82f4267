#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace hc {

// One running instance per user. The first start listens on a local channel named after the
// application identifier and the user; a later start hands its command line and working
// directory over and ends. The first answers by asking for its window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString channel, QObject* parent = nullptr);

    // The channel of this user for the application identifier.
    static QString channelFor(const QString& appIdentifier);

    // True when this process is the first and now listens; false when another instance runs
    // and was handed this start.
    bool claim(const QStringList& arguments, const QString& workingDirectory);

Q_SIGNALS:
    void secondStart();

private:
    bool handOver(const QByteArray& message);
    void accept();

    QString m_channel;
    QLocalServer* m_server = nullptr;
};

} // namespace hc
