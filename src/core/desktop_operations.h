#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace hc {

// What the workstation asks of the desktop: the system browser, the clipboard, the file manager
// and a save dialog.
// Screens reach it through one object so that tests put their own in its place.
class DesktopOperations {
public:
    virtual ~DesktopOperations() = default;

    // Opens a web address in the system's default browser; only http and https addresses are
    // handed over, anything else fails.
    virtual QCoro::Task<Status> openExternal(QString address) = 0;
    // Puts the text on the clipboard and reads it back; fails when the clipboard did not take it.
    virtual QCoro::Task<Status> copyText(QString text) = 0;
    // Shows a folder of this computer in the system's file manager; fails when it is not there
    // or nothing opens it.
    virtual QCoro::Task<Status> openFolder(QString folder) = 0;
    // Asks where to save a PNG picture and writes it there: true when saved, false when the doctor
    // cancelled, a failure text when the file could not be written.
    virtual QCoro::Task<Result<bool>> savePngImage(QByteArray bytes, QString defaultName,
                                                   QString title = defaultSaveTitle()) = 0;

    static QString defaultSaveTitle() { return QStringLiteral("保存图片"); }
};

// The address as the browser gets it, or nothing when it is not an http or https address with a
// host.
std::optional<QUrl> browserAddress(const QString& address);

} // namespace hc
