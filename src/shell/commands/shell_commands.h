#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include <functional>
#include <optional>

namespace hc {

using CommandResult = Result<QJsonValue>;

// The command bridge between the interface and the shell: commands by name with one object of
// named arguments, a result or a failure text. Widgets and stores call it, never the window.
class ShellCommands : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<CommandResult>(QJsonObject args)>;

    // `hosted` false stands for an interface running outside the shell: every command is skipped.
    explicit ShellCommands(bool hosted = true, QObject* parent = nullptr);

    bool isHosted() const { return m_hosted; }
    void registerCommand(const QString& name, Handler handler);
    QCoro::Task<CommandResult> invoke(QString name, QJsonObject args = {});

    // Argument readers: a missing or mistyped key yields the failure text naming command and key.
    static Result<QString> textArg(const QString& command, const QJsonObject& args,
                                   const QString& key);
    static Result<bool> boolArg(const QString& command, const QJsonObject& args,
                                const QString& key);

Q_SIGNALS:
    // The shell event update://progress.
    void updateProgress(qint64 received, qint64 total);

private:
    bool m_hosted;
    QHash<QString, Handler> m_handlers;
};

} // namespace hc
