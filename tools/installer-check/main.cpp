// installer-check FILE VERSION: runs every check the workstation applies before it starts a
// downloaded installer, on any file, and prints "OK" or the text the doctor would see.

#include "shell/updater/guarded_file.h"
#include "shell/updater/installer_checks.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: installer-check FILE VERSION\n";
        return 2;
    }
    hc::GuardedFile guard;
    const hc::Status status = hc::verifyInstallerFile(args[1], args[2], guard);
    out << (status ? QStringLiteral("OK") : status.error()) << '\n';
    return status ? 0 : 1;
}
