#include "prescription/draft_recovery.h"

#include "core/auth/auth_store.h"
#include "core/sealed_box.h"
#include "core/secret_store.h"
#include "prescription/draft_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QStringList>

namespace hc {

Q_LOGGING_CATEGORY(lcRecovery, "hc.draft.recovery")

DraftRecovery::DraftRecovery(DraftStore& draft, AuthStore& auth, SecretStore& secrets,
                             QString folder, QObject* parent)
    : QObject(parent), m_draft(draft), m_auth(auth), m_secrets(secrets),
      m_folder(std::move(folder)) {
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &DraftRecovery::save);
    connect(&m_draft, &DraftStore::changed, this, &DraftRecovery::scheduleSave);
    connect(&m_auth, &AuthStore::changed, this, &DraftRecovery::onAuthChanged);
    // Registered after the draft store: its reset for the next doctor must not be saved.
    auth.onAccountChange(this, [recovery = QPointer<DraftRecovery>(this)] {
        if (recovery)
            recovery->detach();
    });
    onAuthChanged();
}

DraftRecovery::~DraftRecovery() = default;

bool DraftRecovery::available() const {
    return m_secrets.persistent();
}

QString DraftRecovery::filePath() const {
    if (!m_doctor)
        return {};
    // The doctor's id never forms the name itself.
    const QByteArray name =
        QCryptographicHash::hash(binding(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(m_folder).filePath(QString::fromLatin1(name) + QStringLiteral(".draft"));
}

QString DraftRecovery::keyName() const {
    return QStringLiteral("draft_key_%1").arg(m_doctor.value_or(0));
}

QByteArray DraftRecovery::binding() const {
    return QByteArrayLiteral("hechuan-draft:").append(QByteArray::number(m_doctor.value_or(0)));
}

void DraftRecovery::onAuthChanged() {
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
    co_await m_secrets.loaded();
    if (!self || generation != m_attachGeneration || !m_secrets.persistent())
        co_return;
    const QStringList keys{keyName()};
    co_await m_secrets.load(keys);
    if (!self || generation != m_attachGeneration || !m_secrets.persistent())
        co_return;
    bool unreadableFile = false;
    std::optional<DraftSnapshot> saved = readSaved(unreadableFile);
    if (unreadableFile) {
        setAside();
        Q_EMIT unreadable();
    }
    if (saved && !m_draft.hasDraft()) {
        m_offer = Offer{saved->patient ? saved->patient->name : QString(),
                        int(saved->lines.size() + saved->pending.size())};
        m_offered = std::move(saved);
        Q_EMIT offerChanged();
        co_return;
    }
    m_saving = true;
    scheduleSave();
}

void DraftRecovery::detach() {
    ++m_attachGeneration;
    m_saveTimer.stop();
    m_saving = false;
    m_doctor.reset();
    const bool hadOffer = m_offer.has_value();
    m_offer.reset();
    m_offered.reset();
    if (hadOffer)
        Q_EMIT offerChanged();
}

QCoro::Task<bool> DraftRecovery::restore() {
    if (!m_offered)
        co_return false;
    const DraftSnapshot saved = *std::exchange(m_offered, std::nullopt);
    m_offer.reset();
    Q_EMIT offerChanged();
    const quint64 generation = m_attachGeneration;
    QPointer<DraftRecovery> self(this);
    // The draft is empty, so choosing the pharmacy re-prices nothing and asks nothing.
    if (saved.pharmacy) {
        const Status selected = co_await m_draft.selectPharmacy(*saved.pharmacy);
        if (!self || generation != m_attachGeneration)
            co_return false;
        if (!selected)
            qCWarning(lcRecovery) << "pharmacy not restored";
    }
    if (saved.patient)
        m_draft.setPatientInfo(*saved.patient);
    m_draft.replaceMedicines(saved.lines);
    m_draft.setPendingOcrMedicines(saved.pending);
    if (saved.dosageForm) {
        m_draft.selectDosageForm(*saved.dosageForm);
        if (saved.processingOption)
            m_draft.selectProcessingOption(*saved.processingOption);
    } else {
        m_draft.resetDosageFormSelection();
    }
    if (saved.dosageFormKey)
        m_draft.setDosageFormWithParams(*saved.dosageFormKey, saved.processingParams);
    else if (!saved.processingParams.isEmpty())
        m_draft.updateProcessingParams(saved.processingParams);
    m_draft.setServiceMode(saved.serviceMode);
    m_draft.setDoses(saved.doses);
    if (saved.address)
        m_draft.selectDeliveryAddress(*saved.address);
    m_draft.setDeliveryPackaging(saved.packaging);
    m_draft.setMedicalAdvice(saved.medicalAdvice);
    m_draft.setPrescriptionNote(saved.prescriptionNote);
    m_draft.setSignaturePoints(saved.signaturePoints);
    m_saving = true;
    scheduleSave();
    co_return true;
}

void DraftRecovery::discard() {
    if (!m_offered)
        return;
    m_offered.reset();
    m_offer.reset();
    removeFile();
    m_saving = true;
    Q_EMIT offerChanged();
}

void DraftRecovery::forget() {
    m_saveTimer.stop();
    if (m_doctor && !m_offered)
        removeFile();
}

void DraftRecovery::scheduleSave() {
    if (!m_saving)
        return;
    // A submitted or reset draft goes on the next turn, not a second later: offered again after a
    // crash, it could be sent twice. The turn lets an account change stop it first.
    m_saveTimer.start(m_draft.hasDraft() ? m_saveDelayMs : 0);
}

void DraftRecovery::save() {
    if (!m_saving || !m_doctor)
        return;
    if (!m_draft.hasDraft()) {
        removeFile();
        return;
    }
    const QByteArray plain =
        QJsonDocument(DraftSnapshot::of(m_draft.state()).toJson()).toJson(QJsonDocument::Compact);
    const QByteArray sealed = sealedBox::seal(key(true), plain, binding());
    if (sealed.isEmpty() || !write(sealed))
        qCWarning(lcRecovery) << "draft not saved";
}

bool DraftRecovery::write(const QByteArray& sealed) {
    if (!QDir().mkpath(m_folder))
        return false;
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(sealed) == sealed.size() && file.commit();
}

void DraftRecovery::removeFile() {
    const QString path = filePath();
    if (!path.isEmpty())
        QFile::remove(path);
}

void DraftRecovery::setAside() {
    const QString path = filePath();
    const QString aside = path + QStringLiteral(".unreadable");
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        QFile::remove(path);
}

std::optional<DraftSnapshot> DraftRecovery::readSaved(bool& unreadableFile) {
    QFile file(filePath());
    if (!file.exists())
        return std::nullopt;
    unreadableFile = true;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray keyBytes = key(false);
    const std::optional<QByteArray> plain = sealedBox::open(keyBytes, file.readAll(), binding());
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

QByteArray DraftRecovery::key(bool create) {
    if (const auto stored = m_secrets.get(keyName())) {
        const QByteArray bytes = QByteArray::fromBase64(stored->toLatin1());
        if (bytes.size() == sealedBox::keySize)
            return bytes;
    }
    if (!create)
        return {};
    const QByteArray fresh = sealedBox::randomKey();
    if (!fresh.isEmpty())
        m_secrets.set(keyName(), QString::fromLatin1(fresh.toBase64()));
    return fresh;
}

} // namespace hc
