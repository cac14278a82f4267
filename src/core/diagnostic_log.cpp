#include "core/diagnostic_log.h"

#include "core/build_settings.h"
#include "core/clock.h"
#include "core/crash_record.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cstdlib>

namespace hc {

namespace {

const QString filePrefix = QStringLiteral("hc-");
const QString fileSuffix = QStringLiteral(".log");
const QString runMark = QStringLiteral("running");

QString fileName(const QDate& day) {
    return filePrefix + day.toString(QStringLiteral("yyyy-MM-dd")) + fileSuffix;
}

// The day of a log file from its name; invalid for anything else.
QDate dayOf(const QString& name) {
    if (!name.startsWith(filePrefix) || !name.endsWith(fileSuffix))
        return {};
    return QDate::fromString(name.mid(filePrefix.size(), 10), QStringLiteral("yyyy-MM-dd"));
}

// Local time with its offset from UTC: support reads the clinic's own clock.
QString stamp(qint64 ms) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const int offset = local.offsetFromUtc();
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(std::abs(offset) / 3600, 2, 10, QChar(u'0'))
               .arg(std::abs(offset) % 3600 / 60, 2, 10, QChar(u'0'));
}

QString lineOf(qint64 ms, trail::Kind kind, const QString& text) {
    QString single = text;
    single.replace(u'\n', u' ').replace(u'\r', u' ');
    return stamp(ms) + u' ' + trail::kindName(kind) + u' ' + single + u'\n';
}

QtMessageHandler previousHandler = nullptr;

void qtMessageToTrail(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        if (trail::Sink* sink = trail::sink())
            sink->write(trail::Kind::Qt,
                        QString::fromLatin1(context.category ? context.category : "default") +
                            u": " + message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

DiagnosticLog::DiagnosticLog(QString folder, const Clock& clock, Bounds bounds)
    : m_folder(std::move(folder)), m_clock(clock), m_bounds(bounds) {}

DiagnosticLog::DiagnosticLog(QString folder, const Clock& clock)
    : DiagnosticLog(std::move(folder), clock, Bounds{}) {}

DiagnosticLog::~DiagnosticLog() {
    if (trail::sink() == this)
        trail::setSink(nullptr);
    QMutexLocker lock(&m_mutex);
    m_file.close();
    if (m_opened)
        QFile::remove(QDir(m_folder).filePath(runMark));
}

QString DiagnosticLog::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("logs"));
}

QString DiagnosticLog::startFacts(const BuildSettings& settings) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return QStringLiteral("version %1 (%2), %3 build%4, %5 (%6 %7), Qt %8, screen scale %9")
        .arg(settings.appVersion)
        .arg(settings.appVersionCode)
        .arg(settings.demoMode ? QStringLiteral("demo") : QStringLiteral("service"))
#ifdef QT_DEBUG
        .arg(QStringLiteral(", debug"))
#else
        .arg(QString())
#endif
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QString::fromLatin1(qVersion()),
             screen ? QString::number(screen->devicePixelRatio()) : QStringLiteral("none"));
}

bool DiagnosticLog::open(const QString& startFacts) {
    const QDateTime now = m_clock.now();
    {
        QMutexLocker lock(&m_mutex);
        if (!QDir().mkpath(m_folder))
            return false;
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
        prune(now.date());
        if (!switchDay(now.date()))
            return false;
        const QString markPath = QDir(m_folder).filePath(runMark);
        QFile mark(markPath);
        const bool earlierRunOpen = mark.exists();
        if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
            mark.write(QByteArray::number(QCoreApplication::applicationPid()));
        m_opened = true;
        if (earlierRunOpen)
            writeLocked(lineOf(now.toMSecsSinceEpoch(), trail::Kind::AbnormalEnd,
                               QStringLiteral("the previous run ended abnormally")));
        writeLocked(lineOf(now.toMSecsSinceEpoch(), trail::Kind::Start, startFacts));
    }
    return true;
}

QString DiagnosticLog::currentFile() const {
    QMutexLocker lock(&m_mutex);
    return m_file.fileName();
}

void DiagnosticLog::write(trail::Kind kind, const QString& text) {
    const qint64 ms = m_clock.nowMs();
    QMutexLocker lock(&m_mutex);
    if (!m_opened)
        return;
    const QDate today = QDateTime::fromMSecsSinceEpoch(ms).date();
    if (today != m_day) {
        prune(today);
        if (!switchDay(today))
            return;
    }
    writeLocked(lineOf(ms, kind, text));
}

void DiagnosticLog::writeLocked(const QString& line) {
    if (m_dayFull || !m_file.isOpen())
        return;
    const QByteArray bytes = line.toUtf8();
    static const QByteArray fullNote = QByteArrayLiteral(" log full for today\n");
    if (m_file.size() + bytes.size() + fullNote.size() + 32 > m_bounds.dayBytes) {
        m_dayFull = true;
        m_file.write(stamp(m_clock.nowMs()).toUtf8() + fullNote);
        m_file.flush();
        return;
    }
    m_file.write(bytes);
    // Written through at once: the next moment may be a crash.
    m_file.flush();
}

bool DiagnosticLog::switchDay(const QDate& day) {
    m_file.close();
    m_day = day;
    m_file.setFileName(QDir(m_folder).filePath(fileName(day)));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_dayFull = m_file.size() >= m_bounds.dayBytes;
    crashRecord::pointAt(m_file.fileName());
    return true;
}

void DiagnosticLog::prune(const QDate& today) {
    struct Dated {
        QDate day;
        QFileInfo file;
    };
    QList<Dated> kept;
    qint64 total = 0;
    for (const QFileInfo& file : QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (file.fileName() == runMark)
            continue;
        // A crash dump is dated by when it was written.
        const QDate named = dayOf(file.fileName());
        const QDate day = named.isValid() ? named : file.lastModified().date();
        if (day == today)
            continue;
        if (day.daysTo(today) >= m_bounds.keptDays) {
            QFile::remove(file.filePath());
            continue;
        }
        kept.append({day, file});
        total += file.size();
    }
    std::sort(kept.begin(), kept.end(), [](const Dated& a, const Dated& b) {
        return a.day != b.day ? a.day < b.day : a.file.fileName() < b.file.fileName();
    });
    // Today's file may still grow to its bound: the others make room for it, oldest first.
    const qint64 room = m_bounds.totalBytes - m_bounds.dayBytes;
    for (const Dated& old : kept) {
        if (total <= room)
            break;
        QFile::remove(old.file.filePath());
        total -= old.file.size();
    }
}

void installQtMessageTrail() {
    static const bool installed = [] {
        previousHandler = qInstallMessageHandler(qtMessageToTrail);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace hc
