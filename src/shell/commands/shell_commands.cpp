#include "shell/commands/shell_commands.h"

namespace hc {

ShellCommands::ShellCommands(bool hosted, QObject* parent) : QObject(parent), m_hosted(hosted) {}

void ShellCommands::registerCommand(const QString& name, Handler handler) {
    m_handlers.insert(name, std::move(handler));
}

QCoro::Task<CommandResult> ShellCommands::invoke(QString name, QJsonObject args) {
    if (!m_hosted)
        co_return CommandResult::fail(QStringLiteral("不在桌面客户端中运行"));
    const auto it = m_handlers.constFind(name);
    if (it == m_handlers.constEnd())
        co_return CommandResult::fail(QStringLiteral("unknown command: ") + name);
    const Handler handler = *it;
    co_return co_await handler(std::move(args));
}

Result<QString> ShellCommands::textArg(const QString& command, const QJsonObject& args,
                                       const QString& key) {
    const QJsonValue value = args.value(key);
    if (value.isUndefined())
        return Result<QString>::fail(command + u": missing argument `" + key + u'`');
    if (!value.isString())
        return Result<QString>::fail(command + u": argument `" + key + u"` must be text");
    return Result<QString>::ok(value.toString());
}

Result<bool> ShellCommands::boolArg(const QString& command, const QJsonObject& args,
                                    const QString& key) {
    const QJsonValue value = args.value(key);
    if (value.isUndefined())
        return Result<bool>::fail(command + u": missing argument `" + key + u'`');
    if (!value.isBool())
        return Result<bool>::fail(command + u": argument `" + key + u"` must be true or false");
    return Result<bool>::ok(value.toBool());
}

} // namespace hc
