#include "prescription/draft_recovery.h"

#include "core/auth/auth_store.h"
#include "core/build_settings.h"
#include "core/clock.h"
#include "core/diagnostic_trail.h"
#include "core/sealed_box.h"
#include "core/secret_store.h"
#include "prescription/draft_recovery_marker.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>

namespace hc {

Q_LOGGING_CATEGORY(lcRecovery, "hc.draft.recovery")

namespace {

using Aspect = DraftStore::Aspect;

// Search answers, prices, template lists and loading states are not the prescription: they
// neither cause a write nor put one off.
const DraftStore::Aspects savedAspects =
    DraftStore::Aspects(Aspect::All) & ~DraftStore::Aspects(Aspect::Search | Aspect::Calculation |
                                                            Aspect::Templates | Aspect::Progress);

const QString unreadableSuffix = QStringLiteral(".unreadable");

} // namespace

DraftRecovery::DraftRecovery(DraftStore& draft, AuthStore& auth, SecretStore& secrets,
                             const Clock& clock, QString folder, QString service, QObject* parent)
    : QObject(parent), m_draft(draft), m_auth(auth), m_secrets(secrets), m_clock(clock),
      m_folder(std::move(folder)), m_service(std::move(service)) {
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &DraftRecovery::save);
    connect(&m_draft, &DraftStore::changed, this, &DraftRecovery::onDraftChanged);
    m_draft.setMarkKeeper(
        [recovery = QPointer<DraftRecovery>(this)] { return !recovery || recovery->keepMark(); });
    // The tray's and the updater's exits end the event loop without asking the window.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DraftRecovery::flush);
    connect(&m_auth, &AuthStore::changed, this, &DraftRecovery::onAuthChanged);
    // Registered after the draft store: its reset for the next doctor must not be saved.
    auth.onAccountChange(this, [recovery = QPointer<DraftRecovery>(this)] {
        if (recovery)
            recovery->detach();
    });
    onAuthChanged();
}

DraftRecovery::~DraftRecovery() {
    m_draft.setMarkKeeper({});
}

QString DraftRecovery::serviceOf(const BuildSettings& settings) {
    // A demo build may name the real host, but its drafts hold demo medicine ids.
    return settings.demoMode ? QStringLiteral("demo+") + settings.apiHost : settings.apiHost;
}

void DraftRecovery::setSaveDelays(int quietMs, int longestMs) {
    m_quietMs = quietMs;
    m_longestMs = std::max(quietMs, longestMs);
}

QString DraftRecovery::filePath() const {
    if (!available())
        return {};
    // Keyed: another user of the computer cannot tell from the names whose drafts are kept.
    const QByteArray name = QMessageAuthenticationCode::hash(QByteArrayLiteral("file:") + binding(),
                                                             m_key, QCryptographicHash::Sha256)
                                .toHex()
                                .left(32);
    return QDir(m_folder).filePath(QString::fromLatin1(name) + QStringLiteral(".draft"));
}

QString DraftRecovery::keyName() const {
    return QStringLiteral("draft_key:%1:%2").arg(m_service).arg(m_doctor.value_or(0));
}

QByteArray DraftRecovery::binding() const {
    return QByteArrayLiteral("hechuan-draft:")
        .append(m_service.toUtf8())
        .append(':')
        .append(QByteArray::number(m_doctor.value_or(0)));
}

void DraftRecovery::onAuthChanged() {
    // Signed out, or the token refused: the last edits are written before the account change
    // callbacks empty the draft.
    if (!m_auth.isLoggedIn())
        flush();
    const auto& user = m_auth.currentUser();
    if (!m_auth.isLoggedIn() || !user || (m_doctor && *m_doctor == user->id))
        return;
    (void)attach(user->id);
}

QCoro::Task<> DraftRecovery::attach(qint64 doctorId) {
    detach();
    m_doctor = doctorId;
    const quint64 generation = ++m_attachGeneration;
    QPointer<DraftRecovery> self(this);
    sweepUnreadable();
    OvertakenMarker(m_folder).sweep();
    const SecretStore::ReadAnswer stored = co_await m_secrets.fetchEntry(keyName(), m_keyWaitMs);
    if (!self || generation != m_attachGeneration)
        co_return;
    QByteArray key;
    if (stored.outcome == SecretStore::ReadOutcome::Found) {
        key = QByteArray::fromBase64(stored.value.toLatin1());
        if (key.size() != sealedBox::keySize)
            key.clear();
    }
    if (key.isEmpty() && stored.outcome != SecretStore::ReadOutcome::Failed) {
        // Stored and confirmed before anything is sealed with it: a file never outlives its key.
        const QByteArray fresh = sealedBox::randomKey();
        bool kept = false;
        if (!fresh.isEmpty())
            kept = co_await m_secrets.storeEntry(keyName(), QString::fromLatin1(fresh.toBase64()),
                                                 m_keyWaitMs);
        if (!self || generation != m_attachGeneration)
            co_return;
        if (kept)
            key = fresh;
    }
    if (key.isEmpty()) {
        m_keyUnreadable = stored.outcome == SecretStore::ReadOutcome::Failed;
        tellSavingOff();
        co_return;
    }
    m_key = key;
    bool unreadableFile = false;
    std::optional<DraftSnapshot> saved = readSaved(filePath(), m_key, binding(), unreadableFile);
    if (unreadableFile) {
        setAside();
        Q_EMIT unreadable();
    }
    if (saved && !saved->submissionStartedAtMs)
        saved->submissionStartedAtMs = OvertakenMarker(m_folder).overtook(filePath());
    if (saved) {
        // Offered even over a draft begun meanwhile: the file waits for the doctor's answer.
        m_offer =
            Offer{saved->patient ? saved->patient->name : QString(),
                  int(saved->lines.size() + saved->pending.size()), saved->submissionStartedAtMs};
        m_offered = std::move(saved);
        trail::draft(trail::DraftEvent::Offered);
        Q_EMIT offerChanged();
        co_return;
    }
    m_saving = true;
    if (m_draft.hasDraft())
        onDraftChanged(Aspect::All);
}

void DraftRecovery::detach() {
    ++m_attachGeneration;
    m_saveTimer.stop();
    m_unsavedSince.invalidate();
    m_saving = false;
    m_keyUnreadable = false;
    m_writtenDigest.clear();
    // The key of a doctor without a file is not kept.
    if (available() && !m_offered && !QFile::exists(filePath()))
        (void)m_secrets.storeEntry(keyName(), std::nullopt, m_keyWaitMs);
    m_doctor.reset();
    m_key.clear();
    const bool hadOffer = m_offer.has_value();
    m_offer.reset();
    m_offered.reset();
    if (hadOffer)
        Q_EMIT offerChanged();
}

QCoro::Task<Status> DraftRecovery::restore(bool replaceCurrent) {
    const Status notOffered = Status::fail(QStringLiteral("没有可恢复的处方"));
    if (!m_offered)
        co_return notOffered;
    const quint64 generation = m_attachGeneration;
    QPointer<DraftRecovery> self(this);
    const Status restored = co_await m_draft.restore(*m_offered, replaceCurrent);
    if (!self || generation != m_attachGeneration || !m_offered)
        co_return notOffered;
    if (!restored) {
        qCWarning(lcRecovery) << "draft not restored:" << restored.error();
        trail::draft(trail::DraftEvent::Refused);
        co_return restored;
    }
    m_offered.reset();
    m_offer.reset();
    m_saving = true;
    trail::draft(trail::DraftEvent::Restored);
    Q_EMIT offerChanged();
    onDraftChanged(Aspect::All);
    co_return okStatus();
}

void DraftRecovery::discard() {
    if (!m_offered)
        return;
    m_offered.reset();
    m_offer.reset();
    removeFile();
    trail::draft(trail::DraftEvent::Discarded);
    m_saving = true;
    Q_EMIT offerChanged();
    onDraftChanged(Aspect::All); // a draft begun meanwhile is kept from now on
}

void DraftRecovery::forget() {
    m_saveTimer.stop();
    if (!available() || m_offered)
        return;
    removeFile();
    (void)m_secrets.storeEntry(keyName(), std::nullopt, m_keyWaitMs);
    m_saving = false;
    m_key.clear();
}

void DraftRecovery::onDraftChanged(DraftStore::Aspects aspects) {
    if (!m_saving || !(aspects & savedAspects))
        return;
    if (!m_draft.hasDraft()) {
        // A submitted or reset draft goes on the next turn, not a second later: offered again
        // after a crash, it could be sent twice. The turn lets an account change stop it first.
        m_unsavedSince.invalidate();
        m_saveTimer.start(0);
        return;
    }
    // Steady work must not put the save off for ever.
    if (!m_unsavedSince.isValid())
        m_unsavedSince.start();
    const qint64 left = m_longestMs - m_unsavedSince.elapsed();
    m_saveTimer.start(int(std::clamp<qint64>(left, 0, m_quietMs)));
}

void DraftRecovery::flush() {
    if (m_saveTimer.isActive())
        save();
}

bool DraftRecovery::save() {
    m_saveTimer.stop();
    m_unsavedSince.invalidate();
    if (!m_saving || !available())
        return false;
    if (!m_draft.hasDraft()) {
        removeFile();
        return true;
    }
    const QByteArray plain =
        QJsonDocument(m_draft.snapshot().toJson()).toJson(QJsonDocument::Compact);
    // What is on disk already is not sealed anew: the file changes only with the draft.
    const QByteArray digest = QCryptographicHash::hash(plain, QCryptographicHash::Sha256);
    if (digest == m_writtenDigest && QFileInfo(filePath()).isFile())
        return true;
    const QByteArray sealed = sealedBox::seal(m_key, plain, binding());
    const bool written = !sealed.isEmpty() && write(sealed);
    trail::draft(written ? trail::DraftEvent::Saved : trail::DraftEvent::NotSaved);
    m_writtenDigest = written ? digest : QByteArray();
    return written;
}

bool DraftRecovery::keepMark() {
    // Written now, with its mark, before anything is sent: killed while the service creates the
    // order, the next start offers it with a warning instead of as a ready draft. A created order
    // resets the draft, and its file goes on the next turn.
    if (m_saving && available())
        return save();
    // Nothing of this draft is on disk. A file this run could not read, or the one still offered,
    // may hold this very prescription, written again: after this it may exist as an order.
    if (!m_keyUnreadable && !m_offered)
        return true;
    if (OvertakenMarker(m_folder).note(m_clock.nowMs()))
        return true;
    qCWarning(lcRecovery) << "submission marker not written";
    // Without a file that it could overtake, nothing is lost.
    return QDir(m_folder)
        .entryList({QStringLiteral("*.draft")}, QDir::Files | QDir::Hidden)
        .isEmpty();
}

bool DraftRecovery::write(const QByteArray& sealed) {
    if (!QDir().mkpath(m_folder))
        return false;
    // Owner-only: even the names and times of the files are nobody else's business.
    QFile::setPermissions(m_folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(sealed) == sealed.size() && file.commit();
}

void DraftRecovery::removeFile() {
    m_writtenDigest.clear();
    const QString path = filePath();
    if (!path.isEmpty())
        QFile::remove(path);
}

void DraftRecovery::setAside() {
    const QString path = filePath();
    const QString aside = path + unreadableSuffix;
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) {
        QFile::remove(path);
        return;
    }
    // Kept a while for a look by support, counted from now.
    QFile file(aside);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(m_clock.now(), QFileDevice::FileModificationTime);
}

void DraftRecovery::sweepUnreadable() {
    const QDateTime limit = m_clock.now().addDays(-unreadableKeptDays);
    const QFileInfoList aside = QDir(m_folder).entryInfoList(
        {QStringLiteral("*") + unreadableSuffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : aside) {
        if (file.lastModified() < limit)
            QFile::remove(file.filePath());
    }
}

void DraftRecovery::tellSavingOff() {
    if (std::exchange(m_toldSavingOff, true))
        return;
    trail::draft(trail::DraftEvent::Unavailable);
    Q_EMIT savingUnavailable();
}

std::optional<DraftSnapshot> DraftRecovery::readSaved(const QString& path, const QByteArray& key,
                                                      const QByteArray& binding,
                                                      bool& unreadableFile) const {
    QFile file(path);
    if (path.isEmpty() || !file.exists())
        return std::nullopt;
    unreadableFile = true;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QByteArray> plain = sealedBox::open(key, file.readAll(), binding);
    if (!plain)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*plain, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    std::optional<DraftSnapshot> snapshot = DraftSnapshot::fromJson(document.object());
    unreadableFile = !snapshot.has_value();
    return snapshot;
}

} // namespace hc
