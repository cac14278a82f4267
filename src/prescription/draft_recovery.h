#pragma once

#include "prescription/draft_snapshot.h"
#include "prescription/draft_store.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace hc {

class AuthStore;
class Clock;
class SecretStore;
struct BuildSettings;

// Keeps the signed-in doctor's unsent prescription on disk so that a crash or a power cut does not
// lose it: a second after the last change of the prescription (at most five seconds after the
// first unsaved one) the draft is sealed (AES-256-GCM, a random key per doctor and service kept in
// the credential store) and replaced atomically, one owner-only file per doctor, named by a keyed
// hash. The key is created and confirmed stored at sign-in; until then, and where the credential
// store cannot keep it, nothing is written and the doctor is told once.
//
// At sign-in a saved draft is offered; until the offer is answered nothing is saved, so the file
// is never overwritten without a word. A saved draft that does not open is set aside, reported
// once and removed after 30 days. Before a submission is sent the draft is written with its
// submission mark, so that a draft whose order may exist is never offered without saying so: a
// mark that cannot be written stops the submission, and a submission sent while nothing is saved
// leaves a marker that makes every older file come back with the warning. A pending save is
// written at once when the session ends and when the program quits.
class DraftRecovery : public QObject {
    Q_OBJECT
public:
    static constexpr int keyWaitMs = 5000;
    static constexpr int unreadableKeptDays = 30;

    struct Offer {
        QString patientName; // empty when no patient was entered
        int herbCount = 0;
        std::optional<qint64> submissionStartedAtMs; // an order may exist for it
    };

    // `service` names the service the drafts belong to (serviceOf): a draft of one is never
    // offered against another.
    DraftRecovery(DraftStore& draft, AuthStore& auth, SecretStore& secrets, const Clock& clock,
                  QString folder, QString service, QObject* parent = nullptr);
    ~DraftRecovery() override;

    static QString serviceOf(const BuildSettings& settings);

    // The wait after a change, and the longest a change stays unsaved while changes go on.
    void setSaveDelays(int quietMs, int longestMs);
    // How long the credential store may take to read or store the key.
    void setKeyWait(int ms) { m_keyWaitMs = ms; }
    // True while the signed-in doctor's drafts are written: the key is known to be stored.
    bool available() const { return m_doctor.has_value() && !m_key.isEmpty(); }
    const std::optional<Offer>& offer() const { return m_offer; }
    DraftStore& draft() const { return m_draft; }
    // Fills the draft with the offered one, whole. Over a draft being written it is refused unless
    // the doctor chose to replace it (replaceCurrent). Fails, with the reason, without an offer
    // or when refused; the offer and its file then stay as they were.
    QCoro::Task<Status> restore(bool replaceCurrent = false);
    // The doctor declined the offered draft ("放弃"): its file goes.
    void discard();
    // The doctor ended the draft knowingly (the exit that warned, sign-out): file and key go.
    void forget();
    // The signed-in doctor's file; empty before the key is known.
    QString filePath() const;
    // Writes a pending save now.
    void flush();

Q_SIGNALS:
    void offerChanged();
    void unreadable();
    // Once a run: drafts cannot be kept on this computer for now.
    void savingUnavailable();

private:
    QCoro::Task<> attach(qint64 doctorId);
    void onAuthChanged();
    void detach();
    void onDraftChanged(DraftStore::Aspects aspects);
    bool save();
    bool keepMark();
    bool write(const QByteArray& sealed);
    void removeFile();
    void setAside();
    void sweepUnreadable();
    void tellSavingOff();
    std::optional<DraftSnapshot> readSaved(const QString& path, const QByteArray& key,
                                           const QByteArray& binding, bool& unreadableFile) const;
    QString keyName() const;
    QByteArray binding() const;

    DraftStore& m_draft;
    AuthStore& m_auth;
    SecretStore& m_secrets;
    const Clock& m_clock;
    QString m_folder;
    QString m_service;
    QTimer m_saveTimer;
    QElapsedTimer m_unsavedSince;
    int m_quietMs = 1000;
    int m_longestMs = 5000;
    int m_keyWaitMs = keyWaitMs;
    std::optional<qint64> m_doctor;
    QByteArray m_key;      // known to be in the credential store
    bool m_saving = false; // the key is known and any offer answered
    bool m_toldSavingOff = false;
    bool m_keyUnreadable = false; // a file of this doctor may exist that this run cannot open
    QByteArray m_writtenDigest;   // of the draft last written, while its file is this run's
    std::optional<Offer> m_offer;
    std::optional<DraftSnapshot> m_offered;
    quint64 m_attachGeneration = 0;
};

} // namespace hc
