#pragma once

#include <QString>

#include <optional>

namespace hc {

// Left beside the drafts by a run that sent a submission without keeping its draft on disk (the
// key could not be read, or a saved draft still waited for the doctor's answer): a draft file
// written before it may belong to a prescription that has since been submitted. It is neither
// sealed nor named by a key, since that run may know no key; so it holds only the time.
class OvertakenMarker {
public:
    explicit OvertakenMarker(QString folder) : m_folder(std::move(folder)) {}

    // A submission starts at `atMs` with no file of its draft; false when it could not be noted.
    bool note(qint64 atMs) const;
    // The time of such a submission after the file was written, if there was one.
    std::optional<qint64> overtook(const QString& draftFile) const;
    // The marker goes once no draft file is older than it.
    void sweep() const;

private:
    QString path() const;

    QString m_folder;
};

} // namespace hc
