#include "shell/updater/installer_launcher.h"

#include "core/diagnostic_trail.h"
#include "shell/updater/guarded_file.h"
#include "shell/updater/installer_checks.h"
#include "shell/updater/updater_texts.h"

#ifdef Q_OS_WIN
#include "shell/updater/os_error.h"
#include <QDir>
#include <QRegularExpression>
#include <windows.h>
#else
#include <QProcess>
#endif

namespace hc {

#ifdef Q_OS_WIN

namespace {

// One argument of a Windows command line, quoted so that the program reads it back unchanged.
QString quoteArgument(const QString& argument) {
    if (!argument.isEmpty() && !argument.contains(QRegularExpression(QStringLiteral("[\\s\"]"))))
        return argument;
    QString quoted = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        quoted += QString(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, u'\\');
    return quoted + u'"';
}

} // namespace

QString startDetachedProcess(const QString& program, const QStringList& arguments) {
    QStringList parts{quoteArgument(QDir::toNativeSeparators(program))};
    for (const QString& argument : arguments)
        parts.append(quoteArgument(argument));
    std::wstring commandLine = parts.join(u' ').toStdWString();
    const std::wstring application = QDir::toNativeSeparators(program).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process))
        return lastOsErrorText();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

#else

QString startDetachedProcess(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!process.startDetached())
        return process.errorString();
    return {};
}

#endif

Status launchInstallerFile(const QString& path, const QString& expectedVersion,
                           const UpdatePaths& paths, const ProcessStarter& start) {
    if (!sameComponents(path, paths.installerPath))
        return Status::fail(updaterText::badLocation.toString());
    GuardedFile guard;
    if (const Status checked =
            trail::installerChecked(verifyInstallerFile(path, expectedVersion, guard));
        !checked)
        return checked;
    const QString cause =
        start(path, {QStringLiteral("/P"), QStringLiteral("/UPDATE"), QStringLiteral("/R")});
    if (!cause.isEmpty())
        return Status::fail(updaterText::startFailed + cause);
    return okStatus(); // the guard closes only now that the installer runs
}

} // namespace hc
