#pragma once

#include <QString>

namespace hc {

// The only places the updater writes, moves or deletes, computed afresh by every command from the
// user's temporary directory as the system reports it.
struct UpdatePaths {
    QString updateDir;
    QString installerPath;
    QString partialPath;

    static UpdatePaths under(const QString& tempDir);
    static UpdatePaths current();
};

// Whether two paths name the same place component by component, exactly: no resolving of links,
// short names, "." or ".."; only repeated separators are ignored.
bool sameComponents(const QString& a, const QString& b);

} // namespace hc
