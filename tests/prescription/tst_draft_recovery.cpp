#include "core/auth/auth_fixture.h"
#include "core/feedback.h"
#include "core/sealed_box.h"
#include "core/secret_store.h"
#include "frame/router.h"
#include "prescription/draft_fixture.h"
#include "prescription/draft_recovery.h"
#include "prescription/draft_recovery_prompt.h"
#include "prescription/draft_store.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

// A credential store that outlives one run of the program, as the platform's does.
class KeptSecrets final : public SecretStore {
public:
    explicit KeptSecrets(QHash<QString, QString>& vault) : m_vault(vault) { m_values = vault; }
    bool persistent() const override { return true; }

protected:
    void writeThrough(const QString& key, const std::optional<QString>& value) override {
        if (value)
            m_vault.insert(key, *value);
        else
            m_vault.remove(key);
    }

private:
    QHash<QString, QString>& m_vault;
};

// One run of the program: its own stores, the machine's credential store and data folder.
struct Run {
    AuthFixture auth;
    std::unique_ptr<SecretStore> secrets;
    DraftRecovery recovery;

    Run(QHash<QString, QString>* vault, const QString& folder)
        : secrets(vault ? std::unique_ptr<SecretStore>(std::make_unique<KeptSecrets>(*vault))
                        : std::make_unique<MemorySecretStore>()),
          recovery(draft(), auth.auth(), *secrets, folder) {
        recovery.setSaveDelay(5);
    }

    DraftStore& draft() { return auth.ctx.app().prescription(); }

    void signIn(int doctor) {
        QVERIFY(auth.signInAs(doctor));
        QTest::qWait(0); // the credential store answers on the next turn
        QCoreApplication::processEvents();
    }

    void write() {
        PatientInfo patient;
        patient.name = QStringLiteral("王小梅");
        patient.gender = QStringLiteral("女");
        patient.age = 36;
        patient.phone = QStringLiteral("13912345678");
        draft().setPatientInfo(withPatientDefaults(patient));
        draft().replaceMedicines(
            {herb(11, QStringLiteral("制川乌"), 3), herb(12, QStringLiteral("甘草"), 6)});
        draft().setPendingOcrMedicines(
            {PendingMedicine{QStringLiteral("细辛"), 3, QStringLiteral("g"), std::nullopt,
                             QStringLiteral("未匹配")}});
        draft().setDoses(7);
        draft().setMedicalAdvice(QStringLiteral("服用方式：温服\n服用次数：一日两次"));
        draft().setPrescriptionNote(QStringLiteral("忌生冷"));
        draft().setSignaturePoints({QPointF(0.1, 0.2), std::nullopt, QPointF(0.5, 0.25)});
    }

    QJsonObject snapshot() { return DraftSnapshot::of(draft().state()).toJson(); }
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A run of doctor 7 that writes a draft and ends without exit or sign-out; the draft's file.
QString crashedRunOfDoctor7(QHash<QString, QString>& vault, const QString& folder) {
    Run first(&vault, folder);
    first.signIn(7);
    first.write();
    const QString path = first.recovery.filePath();
    if (!QTest::qWaitFor([&path] { return QFile::exists(path); }))
        qWarning("the draft was never written");
    return path;
}

} // namespace

class TestDraftRecovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sealedRecordOpensOnlyUnchanged_data() {
        QTest::addColumn<int>("flipAt"); // -1: none; else the byte changed
        QTest::addColumn<QByteArray>("bound");
        QTest::addColumn<bool>("opens");
        QTest::newRow("unchanged") << -1 << QByteArray("doctor:7") << true;
        QTest::newRow("version byte") << 0 << QByteArray("doctor:7") << false;
        QTest::newRow("nonce") << 5 << QByteArray("doctor:7") << false;
        QTest::newRow("cipher text") << 20 << QByteArray("doctor:7") << false;
        QTest::newRow("tag") << -2 << QByteArray("doctor:7") << false;
        QTest::newRow("another doctor") << -1 << QByteArray("doctor:8") << false;
    }
    void sealedRecordOpensOnlyUnchanged() {
        QFETCH(int, flipAt);
        QFETCH(QByteArray, bound);
        QFETCH(bool, opens);
        const QByteArray key = sealedBox::randomKey();
        const QByteArray plain("患者：王小梅，制川乌 3g");
        QByteArray sealed = sealedBox::seal(key, plain, "doctor:7");
        QVERIFY(!sealed.isEmpty());
        QVERIFY(!sealed.contains(plain));
        if (flipAt != -1) {
            const int at = flipAt == -2 ? int(sealed.size()) - 1 : flipAt;
            sealed[at] = char(sealed.at(at) ^ 0x01);
        }
        const auto opened = sealedBox::open(key, sealed, bound);
        QCOMPARE(opened.has_value(), opens);
        if (opens)
            QCOMPARE(*opened, plain);
        QVERIFY(!sealedBox::open(sealedBox::randomKey(), sealed, bound));
    }

    // Written sealed, offered at the next sign-in of the same doctor only, restored field for
    // field.
    void draftSurvivesARestartForItsDoctorOnly() {
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        QJsonObject written;
        QString path;
        {
            Run first(&vault, folder.path());
            first.signIn(7);
            first.write();
            written = first.snapshot();
            path = first.recovery.filePath();
            QTRY_VERIFY(QFile::exists(path));
            const QByteArray bytes = fileBytes(path);
            QVERIFY(!bytes.contains(QStringLiteral("王小梅").toUtf8()));
            QVERIFY(!bytes.contains(QStringLiteral("制川乌").toUtf8()));
            QVERIFY(!bytes.contains("13912345678"));
        } // the run ends without any exit or sign-out

        {
            Run other(&vault, folder.path());
            QSignalSpy offered(&other.recovery, &DraftRecovery::offerChanged);
            other.signIn(8);
            QTest::qWait(30);
            QVERIFY(!other.recovery.offer());
            QCOMPARE(offered.count(), 0);
            QVERIFY(QFile::exists(path)); // still there for its own doctor
        }

        Run again(&vault, folder.path());
        again.signIn(7);
        QTRY_VERIFY(again.recovery.offer().has_value());
        QCOMPARE(again.recovery.offer()->patientName, QStringLiteral("王小梅"));
        QCOMPARE(again.recovery.offer()->herbCount, 3);
        QVERIFY(!again.draft().hasDraft());
        QTest::qWait(30); // nothing is saved while the offer waits
        QVERIFY(QFile::exists(path));
        QVERIFY(QCoro::waitFor(again.recovery.restore()));
        QCOMPARE(again.snapshot(), written);
        QVERIFY(!again.recovery.offer());
    }

    void damagedFileIsSetAsideAndReportedOnce() {
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        const QString path = crashedRunOfDoctor7(vault, folder.path());
        QVERIFY(QFile::exists(path));
        QByteArray bytes = fileBytes(path);
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x40);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        for (int run = 0; run < 2; ++run) {
            Run next(&vault, folder.path());
            Router router;
            QObject host;
            Feedback feedback;
            feedback.attachHost(&host);
            DraftRecoveryPrompt prompt(next.recovery, feedback, router);
            QSignalSpy notices(&feedback, &Feedback::noticeRaised);
            next.signIn(7);
            QTest::qWait(30);
            QCOMPARE(notices.count(), run == 0 ? 1 : 0);
            if (run == 0)
                QCOMPARE(notices.first().at(0).value<Notice>().text,
                         QStringLiteral("上次未提交的处方草稿已损坏，无法恢复"));
            QVERIFY(!next.recovery.offer());
            QVERIFY(!next.draft().hasDraft());
            QVERIFY(!QFile::exists(path));
        }
    }

    void fileGoesWhenTheDraftEnds_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("submitted or reset") << QStringLiteral("reset");
        QTest::newRow("exit that warned, sign-out") << QStringLiteral("forget");
        QTest::newRow("offer declined") << QStringLiteral("discard");
    }
    void fileGoesWhenTheDraftEnds() {
        QFETCH(QString, ending);
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        QString path;
        {
            Run first(&vault, folder.path());
            first.signIn(7);
            first.write();
            path = first.recovery.filePath();
            QTRY_VERIFY(QFile::exists(path));
            if (ending == u"reset") {
                first.draft().resetPrescription();
                QTest::qWait(0);
                QVERIFY(!QFile::exists(path)); // on the next turn, not a second later
            } else if (ending == u"forget") {
                first.recovery.forget();
                QVERIFY(!QFile::exists(path));
                QTest::qWait(30); // no pending save brings it back
                QVERIFY(!QFile::exists(path));
            }
        }
        if (ending != u"discard")
            return;
        Run next(&vault, folder.path());
        next.signIn(7);
        QTRY_VERIFY(next.recovery.offer().has_value());
        next.recovery.discard();
        QVERIFY(!QFile::exists(path));
        QVERIFY(!next.draft().hasDraft());
    }

    // Asked inside the workstation only, never over the sign-in; the answer restores or discards.
    void promptAsksOnceInsideTheWorkstation_data() {
        QTest::addColumn<bool>("restore");
        QTest::newRow("恢复") << true;
        QTest::newRow("放弃") << false;
    }
    void promptAsksOnceInsideTheWorkstation() {
        QFETCH(bool, restore);
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        const QString path = crashedRunOfDoctor7(vault, folder.path());
        QVERIFY(QFile::exists(path));
        Run run(&vault, folder.path());
        Router router;
        QObject host;
        Feedback feedback;
        feedback.attachHost(&host);
        router.setLoginSource([&run] { return run.auth.auth().isLoggedIn(); });
        router.markInitialized();
        router.replace(routeNames::login);
        DraftRecoveryPrompt prompt(run.recovery, feedback, router);
        QSignalSpy asked(&feedback, &Feedback::confirmRequested);
        QSignalSpy notices(&feedback, &Feedback::noticeRaised);

        run.signIn(7);
        QTRY_VERIFY(run.recovery.offer().has_value());
        QCOMPARE(asked.count(), 0);
        router.replace(routeNames::workbench);
        QTRY_COMPARE(asked.count(), 1);
        const auto question = asked.first().at(0).value<ConfirmOptions>();
        QCOMPARE(question.title, QStringLiteral("恢复上次未提交的处方？"));
        QVERIFY(question.content.contains(QStringLiteral("王小梅")));
        QVERIFY(question.content.contains(QStringLiteral("3 味")));

        feedback.answerConfirm(restore);
        QTRY_VERIFY(!run.recovery.offer());
        QTest::qWait(30);
        QCOMPARE(run.draft().hasDraft(), restore);
        QCOMPARE(router.current().name(),
                 restore ? routeNames::prescription : routeNames::workbench);
        QCOMPARE(QFile::exists(path), restore);
        QCOMPARE(asked.count(), 1);
        if (restore)
            QCOMPARE(notices.last().at(0).value<Notice>().text,
                     QStringLiteral("已恢复未提交的处方"));
    }

    void anotherDoctorSigningInKeepsTheFile() {
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        Run run(&vault, folder.path());
        run.signIn(7);
        run.write();
        const QString path = run.recovery.filePath();
        QTRY_VERIFY(QFile::exists(path));
        run.signIn(8); // the draft store forgets doctor 7's draft
        QVERIFY(!run.draft().hasDraft());
        QTest::qWait(30);
        QVERIFY(QFile::exists(path));
    }

    void nothingIsWrittenWithoutACredentialStore() {
        QTemporaryDir folder;
        Run run(nullptr, folder.path());
        QVERIFY(!run.recovery.available());
        run.signIn(7);
        run.write();
        QTest::qWait(30);
        QVERIFY(QDir(folder.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDraftRecovery)
#include "tst_draft_recovery.moc"
