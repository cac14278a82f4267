#pragma once

#include "core/diagnostic_trail.h"

#include <QDate>
#include <QFile>
#include <QRecursiveMutex>
#include <QString>

namespace hc {

class Clock;
struct BuildSettings;

// The diagnostic log: one file a day ("hc-YYYY-MM-DD.log") in its own folder, local time, one
// line per event. Files older than `keptDays` go, and the folder never holds more than
// `totalBytes` (the oldest files go first, crash dumps included); a day's file stops at
// `dayBytes` with one line saying so. A run marks the folder while it lives; a start that finds
// the mark of an earlier run notes that it ended abnormally.
class DiagnosticLog final : public trail::Sink {
public:
    struct Bounds {
        int keptDays = 14;
        qint64 dayBytes = 1024 * 1024;
        qint64 totalBytes = 4 * 1024 * 1024;
    };

    DiagnosticLog(QString folder, const Clock& clock, Bounds bounds);
    DiagnosticLog(QString folder, const Clock& clock);
    // A clean end: the run's mark goes.
    ~DiagnosticLog() override;
    DiagnosticLog(const DiagnosticLog&) = delete;
    DiagnosticLog& operator=(const DiagnosticLog&) = delete;

    // The folder in the user's local data folder that the program writes to.
    static QString defaultFolder();

    // Prunes, marks the run and writes the start record; notes first when the previous run left
    // its mark. False when the folder cannot be written.
    bool open(const QString& startFacts);
    // The start record's facts of this process: version and build, system, Qt, screen scale.
    static QString startFacts(const BuildSettings& settings);

    void write(trail::Kind kind, const QString& text) override;

    QString folder() const override { return m_folder; }
    const Bounds& bounds() const { return m_bounds; }
    // The file written now, for the crash handler; empty before open.
    QString currentFile() const;

private:
    void writeLocked(const QString& line);
    bool switchDay(const QDate& day);
    void prune(const QDate& today);

    QString m_folder;
    const Clock& m_clock;
    Bounds m_bounds;
    // Recursive: a Qt warning raised while writing comes back here on the same thread.
    mutable QRecursiveMutex m_mutex;
    QFile m_file;
    QDate m_day;
    bool m_dayFull = false;
    bool m_opened = false;
};

// Routes Qt's warnings and worse into the trail (and on to the handler before it).
void installQtMessageTrail();

} // namespace hc
