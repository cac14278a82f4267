#include "prescription/draft_recovery_marker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace hc {

QString OvertakenMarker::path() const {
    return QDir(m_folder).filePath(QStringLiteral("unkept-submission.mark"));
}

bool OvertakenMarker::note(qint64 atMs) const {
    if (!QDir().mkpath(m_folder))
        return false;
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray time = QByteArray::number(atMs);
    return file.write(time) == time.size() && file.commit();
}

std::optional<qint64> OvertakenMarker::overtook(const QString& draftFile) const {
    QFile marker(path());
    const QFileInfo draft(draftFile);
    // Compared by the file system's own times: the marker is rewritten at every such submission.
    if (!marker.exists() || !draft.exists() ||
        draft.lastModified() > QFileInfo(marker).lastModified())
        return std::nullopt;
    bool read = false;
    const qint64 atMs = marker.open(QIODevice::ReadOnly) ? marker.readAll().toLongLong(&read) : 0;
    // Unreadable, it still says that a submission came later; its time is then the file's.
    return read ? atMs : QFileInfo(marker).lastModified().toMSecsSinceEpoch();
}

void OvertakenMarker::sweep() const {
    const QFileInfo marker(path());
    if (!marker.exists())
        return;
    const QFileInfoList drafts =
        QDir(m_folder).entryInfoList({QStringLiteral("*.draft")}, QDir::Files | QDir::Hidden);
    const bool overtakesOne = std::any_of(drafts.cbegin(), drafts.cend(), [&](const QFileInfo& f) {
        return f.lastModified() <= marker.lastModified();
    });
    if (!overtakesOne)
        QFile::remove(marker.filePath());
}

} // namespace hc
