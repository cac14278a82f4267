#include "app/app_context.h"
#include "core/async.h"
#include "core/auth/auth_store.h"
#include "core/build_settings.h"
#include "core/clock.h"
#include "core/secret_store.h"
#include "core/storage_keys.h"
#include "demo/demo_transport.h"
#include "prescription/draft_recovery.h"
#include "prescription/draft_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace hc;

namespace {

const char* roleVariable = "HC_DRAFT_CRASH_ROLE"; // "write", "submit" or "restore"
const char* folderVariable = "HC_DRAFT_CRASH_DIR";

void say(const QByteArray& line) {
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

// The platform's credential store, played by a file so that it outlives the killed process.
class FileKeychain final : public KeychainSecretStore {
public:
    explicit FileKeychain(QString path)
        : KeychainSecretStore(QStringLiteral("test")), m_path(std::move(path)) {}

protected:
    QCoro::Task<ReadAnswer> readEntry(QString key) override {
        const QJsonObject all = readAll();
        if (!all.contains(key))
            co_return ReadAnswer{ReadOutcome::NotFound, {}};
        co_return ReadAnswer{ReadOutcome::Found, all.value(key).toString()};
    }
    void writeEntry(const QString& key, const std::optional<QString>& value,
                    std::function<void(bool)> done) override {
        QJsonObject all = readAll();
        if (value)
            all.insert(key, *value);
        else
            all.remove(key);
        QFile file(m_path);
        done(file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(all).toJson()) > 0);
    }

private:
    QJsonObject readAll() const {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QString m_path;
};

// The demo backend, except that the reply to a created prescription never comes back: the
// program waits for it as it would for a slow service.
class HoldingTransport final : public Transport {
public:
    explicit HoldingTransport(std::unique_ptr<Transport> demo) : m_demo(std::move(demo)) {}
    QCoro::Task<TransportOutcome> send(HttpRequest request) override {
        const bool create =
            request.method == "POST" && request.url.endsWith(u"/prescription/create");
        TransportOutcome outcome = co_await m_demo->send(std::move(request));
        if (create) {
            say("submitting the order");
            co_await nextEmission(&m_never, &Notifier::fired);
        }
        co_return outcome;
    }

private:
    std::unique_ptr<Transport> m_demo;
    Notifier m_never;
};

std::unique_ptr<AppContext> demoProgram(const QDir& folder, bool holdCreated) {
    AppContext::Parts parts;
    parts.settings = BuildSettings::resolve(QStringLiteral("production"),
                                            QStringLiteral("https://api.service.test"), QString(),
                                            QStringLiteral("true"));
    parts.preferenceFile = PreferenceStore::openFile(folder.filePath(QStringLiteral("prefs.ini")));
    parts.secrets =
        std::make_unique<FileKeychain>(folder.filePath(QStringLiteral("keychain.json")));
    parts.transport = std::make_unique<demo::DemoTransport>(
        SystemClock::instance(), demo::DemoTransport::Options{.simulateLatency = false});
    if (holdCreated)
        parts.transport = std::make_unique<HoldingTransport>(std::move(parts.transport));
    parts.dataFolder = folder.path();
    return std::make_unique<AppContext>(std::move(parts));
}

// Waits until the draft has not changed for longer than the save delay.
QCoro::Task<> settled(DraftStore& draft) {
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(1500);
    QObject::connect(&draft, &DraftStore::changed, &quiet, qOverload<>(&QTimer::start));
    quiet.start();
    co_await nextEmission(&quiet, &QTimer::timeout);
}

QCoro::Task<> addHerb(DraftStore& draft, QString name, double dosage) {
    co_await draft.searchMedicines(name);
    for (MedicineItem hit : draft.state().searchResults) {
        if (hit.name == name) {
            hit.dosage = dosage;
            draft.addMedicine(hit);
            co_return;
        }
    }
    say("missing herb");
}

QCoro::Task<int> runProgram(QString role) {
    const QDir folder(qEnvironmentVariable(folderVariable));
    const std::unique_ptr<AppContext> program = demoProgram(folder, role == u"submit");
    const QStringList tokens{QString(storageKeys::token), QString(storageKeys::refreshToken)};
    co_await program->preferences().secrets().load(tokens);
    const bool signedIn = co_await program->auth().loginWithPassword(QStringLiteral("13800000000"),
                                                                     QStringLiteral("secret1"));
    if (!signedIn)
        co_return 2;
    DraftStore& draft = program->prescription();
    DraftRecovery& recovery = program->draftRecovery();
    co_await draft.initialize();

    if (role == u"write" || role == u"submit") {
        PatientInfo patient;
        patient.name = QStringLiteral("王小梅");
        patient.gender = QStringLiteral("女");
        patient.age = 36;
        patient.phone = QStringLiteral("13912345678");
        patient.symptoms = QStringLiteral("失眠多梦");
        draft.setPatientInfo(withPatientDefaults(patient));
        co_await addHerb(draft, QStringLiteral("当归"), 10);
        co_await addHerb(draft, QStringLiteral("甘草"), 6);
        draft.setDoses(5);
        draft.setMedicalAdvice(QStringLiteral("服用方式：饭后温服\n服用次数：一日两次"));
        draft.setPrescriptionNote(QStringLiteral("忌辛辣"));
        const SignaturePoints signature{QPointF(0.1, 0.4), QPointF(0.3, 0.5), std::nullopt,
                                        QPointF(0.6, 0.45)};
        draft.setSignaturePoints(signature);
        co_await settled(draft);
        if (!QFile::exists(recovery.filePath()))
            co_return 3;
        say("written " + QJsonDocument(draft.snapshot().toJson()).toJson(QJsonDocument::Compact));
        if (role == u"submit") {
            co_await draft.loadDoctorSignatureHistory();
            const QList<QJsonObject>& history = draft.state().signatureHistory;
            const qint64 signature =
                history.isEmpty() ? 1 : qint64(history.first().value(u"id").toDouble());
            (void)draft.submitPrescription(signature); // its reply never comes
        }
        co_await nextEmission(&draft, &DraftStore::destroyed); // until killed
        co_return 0;
    }

    if (!recovery.offer())
        co_await nextEmission(&recovery, &DraftRecovery::offerChanged);
    if (!recovery.offer())
        co_return 4;
    say(QStringLiteral("offered %1 %2%3")
            .arg(recovery.offer()->patientName)
            .arg(recovery.offer()->herbCount)
            .arg(recovery.offer()->submissionStartedAtMs ? QStringLiteral(" marked") : QString())
            .toUtf8());
    const Status restored = co_await recovery.restore();
    if (!restored)
        co_return 5;
    co_await settled(draft);
    say("restored " + QJsonDocument(draft.snapshot().toJson()).toJson(QJsonDocument::Compact));
    co_return 0;
}

QCoro::Task<> exitWith(QString role) {
    const int code = co_await runProgram(std::move(role));
    QCoreApplication::exit(code);
}

} // namespace

class TestDraftCrash : public QObject {
    Q_OBJECT
private:
    QProcess* start(const QString& role, const QString& folder) {
        auto* process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(roleVariable), role);
        env.insert(QString::fromLatin1(folderVariable), folder);
        process->setProcessEnvironment(env);
        process->start(QCoreApplication::applicationFilePath());
        return process;
    }

    // The rest of the line that starts with `prefix`; empty when the process ended first.
    static QByteArray lineAfter(QProcess* process, const QByteArray& prefix) {
        QByteArray seen;
        for (;;) {
            for (const QByteArray& line : seen.split('\n')) {
                if (line.startsWith(prefix) && seen.contains(QByteArray(line).append('\n')))
                    return line.mid(prefix.size());
            }
            if (!process->waitForReadyRead(60'000))
                return {};
            seen += process->readAllStandardOutput();
        }
    }

private Q_SLOTS:
    void killedProgramRestoresItsDraft() {
        QTemporaryDir folder;
        QProcess* writer = start(QStringLiteral("write"), folder.path());
        const QByteArray written = lineAfter(writer, "written ");
        QVERIFY2(!written.isEmpty(), writer->readAllStandardError().constData());
        writer->kill(); // SIGKILL: no exit handler runs
        QVERIFY(writer->waitForFinished(20'000));
        QCOMPARE(writer->exitStatus(), QProcess::CrashExit);

        QProcess* restorer = start(QStringLiteral("restore"), folder.path());
        QCOMPARE(QString::fromUtf8(lineAfter(restorer, "offered ")), QStringLiteral("王小梅 2"));
        const QByteArray restored = lineAfter(restorer, "restored ");
        QVERIFY(restorer->waitForFinished(20'000));
        QCOMPARE(restorer->exitCode(), 0);
        QCOMPARE(QJsonDocument::fromJson(restored).object(),
                 QJsonDocument::fromJson(written).object());
        QVERIFY(QJsonDocument::fromJson(written).object().value(u"lines").toArray().size() == 2);
    }

    // Killed while the service creates the order: the next start offers the draft with the
    // warning that it may already have been submitted.
    void killedDuringASubmissionOffersItWithAWarning() {
        QTemporaryDir folder;
        QProcess* submitter = start(QStringLiteral("submit"), folder.path());
        QVERIFY2(lineAfter(submitter, "submitting ") == "the order",
                 submitter->readAllStandardError().constData());
        submitter->kill();
        QVERIFY(submitter->waitForFinished(20'000));
        QCOMPARE(submitter->exitStatus(), QProcess::CrashExit);

        QProcess* restorer = start(QStringLiteral("restore"), folder.path());
        QCOMPARE(QString::fromUtf8(lineAfter(restorer, "offered ")),
                 QStringLiteral("王小梅 2 marked"));
        QVERIFY(restorer->waitForFinished(20'000));
        QCOMPARE(restorer->exitCode(), 0);
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(roleVariable)) {
        QCoreApplication app(argc, argv);
        QTimer::singleShot(0, &app, [] { (void)exitWith(qEnvironmentVariable(roleVariable)); });
        QTimer::singleShot(60'000, &app, [] { QCoreApplication::exit(9); }); // never hang a run
        return QCoreApplication::exec();
    }
    QCoreApplication app(argc, argv);
    TestDraftCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_draft_crash.moc"
