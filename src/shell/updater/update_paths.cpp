#include "shell/updater/update_paths.h"

#include <QDir>
#include <QRegularExpression>

namespace hc {

UpdatePaths UpdatePaths::under(const QString& tempDir) {
    const QDir temp(tempDir);
    UpdatePaths paths;
    paths.updateDir = temp.filePath(QStringLiteral("hechuan_doctor_update"));
    paths.installerPath =
        QDir(paths.updateDir).filePath(QStringLiteral("hechuan_doctor_update_setup.exe"));
    paths.partialPath = paths.installerPath + u".part";
    return paths;
}

UpdatePaths UpdatePaths::current() {
    return under(QDir::tempPath());
}

namespace {

QStringList componentsOf(const QString& path) {
#ifdef Q_OS_WIN
    static const QRegularExpression separators(QStringLiteral("[/\\\\]+"));
#else
    static const QRegularExpression separators(QStringLiteral("/+"));
#endif
    QStringList parts = path.split(separators);
    // A leading separator makes the path absolute: keep it as a component of its own.
    const bool rooted = !parts.isEmpty() && parts.front().isEmpty();
    parts.removeAll(QString());
    if (rooted)
        parts.prepend(QStringLiteral("/"));
    return parts;
}

} // namespace

bool sameComponents(const QString& a, const QString& b) {
    return componentsOf(a) == componentsOf(b);
}

} // namespace hc
