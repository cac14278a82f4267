#pragma once

#include "prescription/draft_snapshot.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace hc {

class AuthStore;
class DraftStore;
class SecretStore;

// Keeps the signed-in doctor's unsent prescription on disk so that a crash or a power cut does not
// lose it: about a second after the last change the draft is sealed (AES-256-GCM, a random key per
// doctor in the credential store) and replaced atomically, one file per doctor. Without a
// credential store nothing is written.
//
// At sign-in a saved draft is offered while the doctor's draft is empty; until the offer is
// answered nothing is saved, so the empty draft cannot overwrite it. A saved draft that does not
// open is set aside and reported once.
class DraftRecovery : public QObject {
    Q_OBJECT
public:
    struct Offer {
        QString patientName; // empty when no patient was entered
        int herbCount = 0;
    };

    DraftRecovery(DraftStore& draft, AuthStore& auth, SecretStore& secrets, QString folder,
                  QObject* parent = nullptr);
    ~DraftRecovery() override;

    void setSaveDelay(int ms) { m_saveDelayMs = ms; }
    // False where the platform has no credential store: drafts are then never written.
    bool available() const;
    const std::optional<Offer>& offer() const { return m_offer; }
    // Fills the draft with the offered one through the store's operations; false without one.
    QCoro::Task<bool> restore();
    // The doctor declined the offered draft: its file goes.
    void discard();
    // The doctor ended the draft knowingly (the exit that warned, sign-out): its file goes.
    void forget();
    // The signed-in doctor's file; empty before a sign-in.
    QString filePath() const;

Q_SIGNALS:
    void offerChanged();
    void unreadable();

private:
    QCoro::Task<> attach(qint64 doctorId);
    void onAuthChanged();
    void detach();
    void scheduleSave();
    void save();
    bool write(const QByteArray& sealed);
    void removeFile();
    void setAside();
    std::optional<DraftSnapshot> readSaved(bool& unreadableFile);
    QByteArray key(bool create);
    QString keyName() const;
    QByteArray binding() const;

    DraftStore& m_draft;
    AuthStore& m_auth;
    SecretStore& m_secrets;
    QString m_folder;
    QTimer m_saveTimer;
    int m_saveDelayMs = 1000;
    std::optional<qint64> m_doctor;
    bool m_saving = false; // attached, and any offer answered
    std::optional<Offer> m_offer;
    std::optional<DraftSnapshot> m_offered;
    quint64 m_attachGeneration = 0;
};

} // namespace hc
