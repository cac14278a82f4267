#pragma once

#include "core/result.h"
#include "shell/updater/update_paths.h"

#include <QStringList>

#include <functional>

namespace hc {

// Starts a program with arguments, not waited for, its handles released at once: empty on
// success, else the cause.
using ProcessStarter = std::function<QString(const QString& program, const QStringList& arguments)>;
QString startDetachedProcess(const QString& program, const QStringList& arguments);

// The launch up to the start of the installer: the path must be `installerPath`, the file passes
// every check and is kept from change until the installer has been started with "/P", "/UPDATE",
// "/R". The caller then ends the workstation.
Status launchInstallerFile(const QString& path, const QString& expectedVersion,
                           const UpdatePaths& paths, const ProcessStarter& start);

} // namespace hc
