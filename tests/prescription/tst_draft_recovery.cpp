#include "core/auth/auth_fixture.h"
#include "core/feedback.h"
#include "core/formats.h"
#include "core/sealed_box.h"
#include "core/secret_store.h"
#include "core/storage_keys.h"
#include "frame/router.h"
#include "prescription/draft_fixture.h"
#include "prescription/draft_frame_navigator.h"
#include "prescription/draft_recovery.h"
#include "prescription/draft_recovery_prompt.h"
#include "prescription/draft_store.h"
#include "prescription/prescription_form_model.h"
#include "prescription/prescription_submission.h"
#include "prescription/usage_lines.h"
#include "session/session_navigation.h"
#include "settings/profile_store.h"
#include "support/vault_keychain.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

const QString service = u"https://api.service.test"_s;

// One run of the program: its own stores, the machine's credential store and data folder.
struct Run {
    AuthFixture auth;
    std::unique_ptr<SecretStore> secrets;
    DraftRecovery recovery;

    Run(QHash<QString, QString>* vault, const QString& folder,
        VaultKeychain::Mode mode = VaultKeychain::Mode::Works, const QString& where = service)
        : secrets(vault
                      ? std::unique_ptr<SecretStore>(std::make_unique<VaultKeychain>(*vault, mode))
                      : std::make_unique<MemorySecretStore>()),
          recovery(draft(), auth.auth(), *secrets, auth.ctx.clock(), folder, where) {
        recovery.setSaveDelays(5, 50);
        recovery.setKeyWait(100);
    }
    // Replies still under way end before the stores.
    ~Run() { drain(); }

    DraftStore& draft() { return auth.ctx.app().prescription(); }
    FakeTransport& transport() { return auth.transport(); }

    void signIn(int doctor) {
        QVERIFY(auth.signInAs(doctor));
        QTest::qWait(0); // the credential store answers on the next turn
        QCoreApplication::processEvents();
    }

    void write(const QString& name = u"王小梅"_s) {
        PatientInfo patient;
        patient.name = name;
        patient.gender = u"女"_s;
        patient.age = 36;
        patient.phone = u"13912345678"_s;
        draft().setPatientInfo(withPatientDefaults(patient));
        draft().replaceMedicines({herb(11, u"制川乌"_s, 3), herb(12, u"甘草"_s, 6)});
        draft().setPendingOcrMedicines(
            {PendingMedicine{u"细辛"_s, 3, u"g"_s, std::nullopt, u"未匹配"_s}});
        draft().setDoses(7);
        draft().setMedicalAdvice(u"服用方式：温服\n服用次数：一日两次"_s);
        draft().setPrescriptionNote(u"忌生冷"_s);
        draft().setSignaturePoints({QPointF(0.1, 0.2), std::nullopt, QPointF(0.5, 0.25)});
    }

    QJsonObject snapshot() { return draft().snapshot().toJson(); }
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A run of doctor 7 that writes a draft and ends without exit or sign-out; the draft's file.
QString crashedRunOfDoctor7(QHash<QString, QString>& vault, const QString& folder,
                            const QString& where = service) {
    Run first(&vault, folder, VaultKeychain::Mode::Works, where);
    first.signIn(7);
    first.write();
    const QString path = first.recovery.filePath();
    if (!QTest::qWaitFor([&path] { return !path.isEmpty() && QFile::exists(path); }))
        qWarning("the draft was never written");
    return path;
}

// What a draft sends: the body of its last price calculation and of a submission that the
// service refuses (so that the draft stays), with the refusal the doctor would read.
struct Sent {
    QJsonObject calculation;
    QJsonObject submission;
    QString message;
};

QJsonObject lastBody(FakeTransport& transport, const QString& pathEnd) {
    const QList<HttpRequest>& sent = transport.sent();
    for (auto it = sent.crbegin(); it != sent.crend(); ++it) {
        if (it->method == "POST" && FakeTransport::pathOf(it->url).endsWith(pathEnd))
            return QJsonDocument::fromJson(it->body.value_or(QByteArray())).object();
    }
    return {};
}

Sent whatItSends(Run& run) {
    Sent sent;
    sent.calculation = lastBody(run.transport(), u"/calculate"_s);
    const qint64 signature = run.draft().state().selectedSignatureId.value_or(9);
    sent.message = waitForValue(run.draft().submitPrescription(signature)).message;
    sent.submission = lastBody(run.transport(), u"/create"_s);
    return sent;
}

void scriptPrescribing(FakeTransport& transport) {
    scriptDraftService(transport);
    transport.on("POST", calculatePath, FakeTransport::envelope(calculationData(100)));
    transport.on(
        "GET", u"/prescription/middle-patents/7"_s,
        FakeTransport::envelope(QJsonObject{
            {u"id"_s, 7}, {u"name"_s, u"六味地黄丸"_s}, {u"step_days"_s, 7}, {u"max_days"_s, 28}}));
    transport.on("POST", u"/prescription/middle-patents/7/calculate"_s,
                 FakeTransport::envelope(calculationData(80)));
    const auto refused = FakeTransport::envelope(QJsonValue(), 400, u"库存不足"_s);
    transport.on("POST", createPath, refused);
    transport.on("POST", u"/prescription/middle-patents/7/create"_s, refused);
}

ReorderData followUp() {
    ReorderData data;
    data.is_reorder = true;
    data.pharmacy_id = 2;
    data.patient_name = u"张三"_s;
    data.patient_age = 52;
    data.patient_phone = u"13800000002"_s;
    data.items = QList<ReorderItem>{{201, u"当归"_s, 9, u"g"_s, 0.5, u"后下"_s},
                                    {202, u"白术"_s, 6, std::nullopt, std::nullopt, std::nullopt}};
    data.recipient_name = u"王敏"_s;
    data.recipient_phone = u"13900000000"_s;
    data.receiver_province = u"北京市"_s;
    data.receiver_city = u"北京市"_s;
    data.receiver_county = u"东城区"_s;
    data.detailed_address = u"东华门大街1号"_s;
    data.doses = 7;
    data.dosage_form = u"汤剂"_s;
    data.soak_water = 600;
    data.soak_time = 30;
    data.first_decoc_time = 25;
    data.second_decoc_time = 20;
    data.decoction_method = u"水煎服"_s;
    data.usage_frequency = u"每日两次"_s;
    data.medical_advice = u"忌生冷"_s;
    return data;
}

// The draft each case starts from, written on the first run.
void prepare(Run& run, const QString& which) {
    ReorderData data = followUp();
    if (which == u"patent") {
        data.items.reset();
        data.middle_patent_id = 7;
        data.middle_patent_days = 14;
    } else if (which == u"packaging") {
        data.delivery_packaging_id = 3;
        data.delivery_packaging_version = 2;
        data.delivery_packaging_name = u"旧礼盒"_s;
        data.delivery_packaging_fee = 8;
    } else if (which == u"pharmacy") {
        data.pharmacy_id = 99;
    }
    QVERIFY(waitForValue(run.draft().fillFromReorderData(data)));
    if (which == u"history signature")
        run.draft().selectStoredSignature(9, u"/sig/9.png"_s);
    if (which == u"new patient")
        run.draft().replacePatient(patient(u"周文"_s));
    QTRY_VERIFY(!run.draft().state().isCalculating);
}

// The workstation's session parts around one run: the router, a feedback host that records each
// question, the redirect to sign-in and the recovery question.
struct Desk {
    Run run;
    Router router;
    QObject host;
    Feedback feedback;
    SessionNavigation session{run.auth.auth(), run.auth.ctx.app().profile(), router, feedback};
    DraftRecoveryPrompt prompt{run.recovery, feedback, router};
    QStringList asked; // the titles of the questions, in order

    Desk(QHash<QString, QString>& vault, const QString& folder) : run(&vault, folder) {
        feedback.attachHost(&host);
        QObject::connect(&feedback, &Feedback::confirmRequested,
                         [this](const ConfirmOptions& question) { asked.append(question.title); });
        router.setLoginSource([this] { return run.auth.auth().isLoggedIn(); });
        router.markInitialized();
        router.replace(routeNames::login);
    }
    void signIn(const QString& page = routeNames::workbench) {
        run.signIn(7);
        router.replace(page);
    }
    // The service refuses the token from now on; the next call finds out.
    void endSession() {
        run.transport().on("GET", u"/auth/user-info"_s,
                           FakeTransport::json(QJsonObject{{u"code"_s, 401}}, 401));
        QCoro::waitFor(run.auth.auth().refreshUserInfo());
    }
    bool atSignIn() const { return router.current().name() == routeNames::login; }
};

// The screen's dialogs; none of them is reached here, and where the doctor is sent is noted.
struct NoSteps final : SubmissionSteps {
    QStringList openedRecords;
    QCoro::Task<bool> confirmSheet(SheetFigures) override { co_return false; }
    QCoro::Task<std::optional<qint64>> resolveSignature() override { co_return std::nullopt; }
    QCoro::Task<bool> payOnline(OnlineCharge) override { co_return false; }
    QCoro::Task<bool> payByPatient(qint64) override { co_return false; }
    void openOrder(qint64) override {}
    void openRecords(QString patientName) override { openedRecords.append(patientName); }
};

// A follow-up whose packaging the service still offers as it was.
ReorderData followUpWithPackaging() {
    ReorderData data = followUp();
    data.delivery_packaging_id = 1;
    data.delivery_packaging_version = 1;
    data.delivery_packaging_name = u"精品礼盒"_s;
    data.delivery_packaging_fee = 12;
    return data;
}

const FakeTransport::Reply serviceFailure =
    FakeTransport::envelope(QJsonValue(), 500, u"服务异常"_s);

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
            QVERIFY(!bytes.contains(u"王小梅"_s.toUtf8()));
            QVERIFY(!bytes.contains(u"制川乌"_s.toUtf8()));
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
        QCOMPARE(again.recovery.offer()->patientName, u"王小梅"_s);
        QCOMPARE(again.recovery.offer()->herbCount, 3);
        QVERIFY(!again.recovery.offer()->submissionStartedAtMs);
        QVERIFY(!again.draft().hasDraft());
        QTest::qWait(30); // nothing is saved while the offer waits
        QVERIFY(QFile::exists(path));
        QVERIFY(waitForValue(again.recovery.restore()));
        QCOMPARE(again.snapshot(), written);
        QVERIFY(!again.recovery.offer());
    }

    // A drafts folder and credential entries shared by builds for different services: a draft
    // of one is never offered against another (a demo build holds demo medicine ids).
    void draftsBelongToTheirService() {
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        const QString path = crashedRunOfDoctor7(vault, folder.path());
        {
            Run demo(&vault, folder.path(), VaultKeychain::Mode::Works, u"demo+"_s + service);
            demo.signIn(7);
            QTRY_VERIFY(demo.recovery.available());
            QVERIFY(!demo.recovery.offer());
            QVERIFY(demo.recovery.filePath() != path);
        }
        QVERIFY(QFile::exists(path));
        Run again(&vault, folder.path());
        again.signIn(7);
        QTRY_VERIFY(again.recovery.offer().has_value());
    }

    // Owner-only folder; the file's name depends on the doctor's key, so the names tell nobody
    // which doctors have a pending draft.
    void folderAndNamesGiveNothingAway() {
        QTemporaryDir data;
        const QString folder = data.filePath(u"drafts"_s);
        QHash<QString, QString> vault;
        QHash<QString, QString> otherVault;
        const QString path = crashedRunOfDoctor7(vault, folder);
        const QString otherPath = crashedRunOfDoctor7(otherVault, folder);
        QVERIFY(QFile::exists(path) && QFile::exists(otherPath));
        QVERIFY(QFileInfo(path).fileName() != QFileInfo(otherPath).fileName());
#ifdef Q_OS_UNIX
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFileInfo(folder).permissions() & ~owner, QFile::Permissions());
        QCOMPARE(QFileInfo(path).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
#endif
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
                         u"上次未提交的处方草稿已损坏，无法恢复"_s);
            QVERIFY(!next.recovery.offer());
            QVERIFY(!next.draft().hasDraft());
            QVERIFY(!QFile::exists(path));
        }
    }

    // A damaged file set aside is kept 30 days; a key is kept only while its doctor has a file.
    void housekeeping() {
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        Run run(&vault, folder.path());
        const QDateTime now = run.auth.ctx.clock().now();
        const auto setAside = [&](const QString& name, int daysAgo) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            QVERIFY(file.flush()); // a later flush would stamp the file with the real time
            QVERIFY(file.setFileTime(now.addDays(-daysAgo), QFileDevice::FileModificationTime));
        };
        setAside(u"a.draft.unreadable"_s, 31);
        setAside(u"b.draft.unreadable"_s, 29);
        run.signIn(7);
        QTRY_VERIFY(run.recovery.available());
        QVERIFY(!QFile::exists(folder.filePath(u"a.draft.unreadable"_s)));
        QVERIFY(QFile::exists(folder.filePath(u"b.draft.unreadable"_s)));

        const auto keysOf = [&](int doctor) {
            return vault.contains(u"draft_key:%1:%2"_s.arg(service).arg(doctor));
        };
        QVERIFY(keysOf(7));
        run.signIn(8); // doctor 7 had no draft
        QTRY_VERIFY(run.recovery.available());
        QVERIFY(!keysOf(7));
        run.write();
        QTRY_VERIFY(QFile::exists(run.recovery.filePath()));
        run.signIn(9); // doctor 8's draft waits for the next sign-in
        QTRY_VERIFY(run.recovery.available());
        QVERIFY(keysOf(8));
        run.recovery.forget(); // the sign-out that warned
        QVERIFY(!keysOf(9));
    }

    void fileGoesWhenTheDraftEnds_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("submitted or reset") << u"reset"_s;
        QTest::newRow("exit that warned, sign-out") << u"forget"_s;
        QTest::newRow("offer declined") << u"discard"_s;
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

    // Asked inside the workstation only, never over the sign-in. "恢复" restores, "放弃" removes
    // the file; closing the question otherwise keeps it and asks again at the next page.
    void promptAsksInsideTheWorkstation_data() {
        QTest::addColumn<ConfirmAnswer>("answer");
        QTest::newRow("恢复") << ConfirmAnswer::Confirmed;
        QTest::newRow("放弃") << ConfirmAnswer::Declined;
        QTest::newRow("closed without a choice") << ConfirmAnswer::Dismissed;
    }
    void promptAsksInsideTheWorkstation() {
        QFETCH(ConfirmAnswer, answer);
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
        QCOMPARE(question.title, u"恢复上次未提交的处方？"_s);
        QVERIFY(question.content.contains(u"王小梅"_s));
        QVERIFY(question.content.contains(u"3 味"_s));
        QCOMPARE(question.cancelText, u"放弃"_s);
        QVERIFY(!question.maskClosable);

        if (answer == ConfirmAnswer::Dismissed)
            feedback.dismissConfirm();
        else
            feedback.answerConfirm(answer == ConfirmAnswer::Confirmed);
        QTest::qWait(30);
        const bool restored = answer == ConfirmAnswer::Confirmed;
        QCOMPARE(run.draft().hasDraft(), restored);
        QCOMPARE(router.current().name(),
                 restored ? routeNames::prescription : routeNames::workbench);
        QCOMPARE(QFile::exists(path), answer != ConfirmAnswer::Declined);
        QCOMPARE(run.recovery.offer().has_value(), answer == ConfirmAnswer::Dismissed);
        QCOMPARE(asked.count(), 1);
        if (restored)
            QCOMPARE(notices.last().at(0).value<Notice>().text, u"已恢复未提交的处方"_s);

        router.replace(routeNames::records);
        QTRY_COMPARE(asked.count(), answer == ConfirmAnswer::Dismissed ? 2 : 1);
        if (feedback.confirmOpen())
            feedback.dismissConfirm();
        QTest::qWait(10); // the question's end is told on the next turn
    }

    // A draft begun before the saved one is read: the file is offered, not overwritten, and a
    // restore never merges the two; only the doctor's choice replaces the one being written.
    void restoreNeverMergesTwoDrafts() {
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        const QString path = crashedRunOfDoctor7(vault, folder.path());
        const QByteArray saved = fileBytes(path);
        Run run(&vault, folder.path());
        run.write(u"周文"_s);
        run.signIn(7);
        QTRY_VERIFY(run.recovery.offer().has_value());
        QTest::qWait(100);
        QCOMPARE(fileBytes(path), saved);

        QVERIFY(!waitForValue(run.recovery.restore()));
        QCOMPARE(run.draft().state().patientInfo->name, u"周文"_s);
        QVERIFY(run.recovery.offer().has_value());
        QCOMPARE(recoveryQuestion(*run.recovery.offer(), true).content.count(u"替换当前"_s), 1);

        QVERIFY(waitForValue(run.recovery.restore(true)));
        QCOMPARE(run.draft().state().patientInfo->name, u"王小梅"_s);
        QCOMPARE(run.draft().state().selectedMedicines.size(), 2);
    }

    // Where the key cannot be read or stored, nothing is written (a file sealed with a key held
    // only in memory is lost after a crash), the doctor is told once, and the sign-in tokens go
    // on being kept.
    void keyIsStoredBeforeAnythingIsWritten_data() {
        QTest::addColumn<VaultKeychain::Mode>("mode");
        QTest::newRow("read fails") << VaultKeychain::Mode::ReadFails;
        QTest::newRow("read too slow") << VaultKeychain::Mode::ReadTooSlow;
        QTest::newRow("write refused") << VaultKeychain::Mode::WriteRefused;
    }
    void keyIsStoredBeforeAnythingIsWritten() {
        QFETCH(VaultKeychain::Mode, mode);
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        Run run(&vault, folder.path());
        auto& keychain = static_cast<VaultKeychain&>(*run.secrets);
        QCoro::waitFor(keychain.load({QString(storageKeys::token)}));
        QVERIFY(keychain.persistent());
        keychain.setMode(mode);
        QSignalSpy off(&run.recovery, &DraftRecovery::savingUnavailable);

        run.signIn(7);
        QTRY_COMPARE(off.count(), 1);
        run.write();
        QTest::qWait(100);
        QVERIFY(!run.recovery.available());
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(keychain.persistent());

        run.signIn(8);
        QTest::qWait(500);
        QCOMPARE(off.count(), 1);
    }

    void nothingIsWrittenWithoutACredentialStore() {
        QTemporaryDir folder;
        Run run(nullptr, folder.path());
        QSignalSpy off(&run.recovery, &DraftRecovery::savingUnavailable);
        QVERIFY(!run.recovery.available());
        run.signIn(7);
        run.write();
        QTest::qWait(30);
        QVERIFY(QDir(folder.path()).isEmpty());
        QCOMPARE(off.count(), 1);
    }

    // Steady work on the prescription is saved within the longest wait; search answers and
    // other changes that are not the prescription write nothing.
    void onlyThePrescriptionIsSavedAndNeverPutOff() {
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        Run run(&vault, folder.path());
        run.recovery.setSaveDelays(150, 400);
        run.signIn(7);
        QTRY_VERIFY(run.recovery.available());
        run.write();
        const QString path = run.recovery.filePath();
        bool savedWhileWorking = false;
        for (int change = 0; change < 60 && !savedWhileWorking; ++change) {
            run.draft().setMedicalAdvice(u"服用方式：温服\n服用次数：一日两次\n%1"_s.arg(change));
            QTest::qWait(20);
            savedWhileWorking = QFile::exists(path);
        }
        QVERIFY(savedWhileWorking);
        QTRY_VERIFY(QFile::exists(path));
        QTest::qWait(200);
        const QByteArray settled = fileBytes(path);
        for (int search = 0; search < 5; ++search) {
            QCoro::waitFor(run.draft().searchMedicines(u"当归"_s));
            QTest::qWait(50);
        }
        QTest::qWait(200);
        QCOMPARE(fileBytes(path), settled);
    }

    void anotherDoctorSigningInKeepsTheFile() {
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        Run run(&vault, folder.path());
        run.signIn(7);
        run.write();
        QTRY_VERIFY(QFile::exists(run.recovery.filePath()));
        const QString path = run.recovery.filePath();
        run.signIn(8); // the draft store forgets doctor 7's draft
        QVERIFY(!run.draft().hasDraft());
        QTest::qWait(30);
        QVERIFY(QFile::exists(path));
    }

    // A draft whose submission had an unknown outcome keeps its mark on disk: it is offered with
    // a warning naming the time, and comes back marked.
    void draftWithAnUnknownOutcomeIsOfferedWithAWarning() {
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        qint64 started = 0;
        {
            Run first(&vault, folder.path());
            scriptPrescribing(first.transport());
            first.transport().replace("POST", createPath,
                                      FakeTransport::text("<html>502 Bad Gateway</html>", 502));
            first.signIn(7);
            QCoro::waitFor(first.draft().initialize());
            prepare(first, u"herbal"_s);
            started = first.auth.ctx.clock().nowMs();
            const SubmitResult result = waitForValue(first.draft().submitPrescription(9));
            QVERIFY(result.outcomeUnknown);
            QCOMPARE(first.draft().state().submissionStartedAtMs, started);
            QTest::qWait(100);
        }
        Run again(&vault, folder.path());
        scriptPrescribing(again.transport());
        again.signIn(7);
        QTRY_VERIFY(again.recovery.offer().has_value());
        QCOMPARE(again.recovery.offer()->submissionStartedAtMs, started);
        const ConfirmOptions question = recoveryQuestion(*again.recovery.offer());
        QCOMPARE(question.title, u"恢复可能已提交的处方？"_s);
        QVERIFY(question.content.contains(formatDateTime(QDateTime::fromMSecsSinceEpoch(started))));
        QVERIFY(question.content.contains(u"开方记录"_s));
        QVERIFY(waitForValue(again.recovery.restore()));
        QCOMPARE(again.draft().state().submissionStartedAtMs, started);
    }

    // The session ends while the order is being created and the doctor signs in again: the
    // reply is lost, so the draft stays marked and does not go out again unasked.
    void sessionEndingWhileTheOrderIsCreated() {
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        Run run(&vault, folder.path());
        scriptPrescribing(run.transport());
        const auto gate = std::make_shared<Notifier>();
        run.transport().replace("POST", createPath,
                                held(FakeTransport::envelope(QJsonObject{
                                         {u"order_id"_s, 501}, {u"prescription_id"_s, 501}}),
                                     gate));
        run.transport().on("GET", u"/auth/user-info"_s,
                           FakeTransport::json(QJsonObject{{u"code"_s, 401}}, 401));
        run.signIn(7);
        QCoro::waitFor(run.draft().initialize());
        prepare(run, u"herbal"_s);
        auto submitting = run.draft().submitPrescription(9);
        QVERIFY(QTest::qWaitFor([&] { return run.transport().count("POST", createPath) == 1; }));
        QCoro::waitFor(run.auth.auth().refreshUserInfo()); // answered 401
        QVERIFY(!run.auth.auth().isLoggedIn());
        run.signIn(7);
        Q_EMIT gate->fired();
        QVERIFY(waitForValue(std::move(submitting)).outcomeUnknown);
        QVERIFY(run.draft().state().submissionStartedAtMs);
        QVERIFY(!waitForValue(run.draft().submitPrescription(9)).success);
        QCOMPARE(run.transport().count("POST", createPath), 1);
        QTest::qWait(100);
        Run next(&vault, folder.path());
        next.signIn(7);
        QTRY_VERIFY(next.recovery.offer().has_value());
        QVERIFY(next.recovery.offer()->submissionStartedAtMs);
    }

    // A restored draft sends what the original sent. What cannot be kept comes back in the
    // state that makes the doctor choose again.
    void restoredDraftSendsWhatTheOriginalSent_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("follow-up with decoction settings") << u"herbal"_s;
        QTest::newRow("signature chosen from the history") << u"history signature"_s;
        QTest::newRow("patent follow-up") << u"patent"_s;
        QTest::newRow("packaging to choose again") << u"packaging"_s;
        QTest::newRow("pharmacy no longer offered") << u"pharmacy"_s;
        QTest::newRow("after 更换患者") << u"new patient"_s;
    }
    void restoredDraftSendsWhatTheOriginalSent() {
        QFETCH(QString, which);
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        QJsonObject kept;
        Sent original;
        {
            Run first(&vault, folder.path());
            scriptPrescribing(first.transport());
            first.signIn(7);
            QCoro::waitFor(first.draft().initialize());
            prepare(first, which);
            kept = first.snapshot();
            original = whatItSends(first);
            QTest::qWait(100);
        }
        Run again(&vault, folder.path());
        scriptPrescribing(again.transport());
        again.signIn(7);
        QTRY_VERIFY(again.recovery.offer().has_value());
        QVERIFY(waitForValue(again.recovery.restore()));
        QCoro::waitFor(again.draft().initialize()); // the form opens
        QTRY_VERIFY(!again.draft().state().isCalculating);
        QCOMPARE(again.snapshot(), kept);
        const Sent restored = whatItSends(again);
        QCOMPARE(restored.calculation, original.calculation);
        QCOMPARE(restored.submission, original.submission);
        QCOMPARE(restored.message, original.message);

        const DraftState& draft = again.draft().state();
        if (which == u"packaging") {
            QVERIFY(draft.packagingNeedsSelection);
            QCOMPARE(restored.message, u"请完善处方信息"_s);
        } else if (which == u"pharmacy") {
            QVERIFY(draft.pharmacyNeedsSelection);
            QVERIFY(!draft.selectedPharmacy);
        } else if (which == u"new patient") {
            QVERIFY(!draft.selectedAddress);
        } else {
            QVERIFY(!restored.submission.isEmpty());
        }
        if (which == u"herbal")
            QCOMPARE(restored.submission.value(u"soakwater"_s).toInt(), 600);
        if (which == u"history signature")
            QCOMPARE(draft.selectedSignatureId, 9);
    }

    // The session ends (the service refuses the token) while a question about the draft is open,
    // or on the way to it: nobody answered, so nothing is decided. The file stays byte for byte,
    // nothing is sent, nothing of the session is asked over the sign-in, and the question comes
    // back after the next sign-in.
    void sessionEndsAtADraftQuestion_data() {
        QTest::addColumn<QString>("question");
        QTest::newRow("restore") << u"恢复上次未提交的处方？"_s;
        QTest::newRow("resend") << u"这张处方可能已经提交过"_s;
        QTest::newRow("follow-up replace") << u"替换当前未提交的处方？"_s;
    }
    void sessionEndsAtADraftQuestion() {
        QFETCH(QString, question);
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        if (question == u"恢复上次未提交的处方？")
            crashedRunOfDoctor7(vault, folder.path());
        Desk desk(vault, folder.path());
        DraftStore& draft = desk.run.draft();
        FakeTransport& transport = desk.run.transport();
        scriptPrescribing(transport);
        PrescriptionFormModel form(draft, desk.run.auth.auth(),
                                   desk.run.auth.ctx.app().priceMultiplier(), desk.feedback);
        NoSteps steps;
        const auto ask = [&] {
            if (question == u"这张处方可能已经提交过")
                (void)form.submit(steps);
            else if (question == u"替换当前未提交的处方？")
                (void)[](DraftStore & d, Desk & k)->QCoro::Task<> {
                    DraftFrameNavigator navigator(k.feedback, k.router);
                    co_await d.startReorder(navigator, followUp());
                }
            (draft, desk);
        };
        desk.signIn(question == u"这张处方可能已经提交过" ? routeNames::prescription
                                                          : routeNames::workbench);
        if (question == u"这张处方可能已经提交过") {
            // Its first submission's outcome stayed unknown.
            transport.replace("POST", createPath,
                              FakeTransport::text("<html>502 Bad Gateway</html>", 502));
            QCoro::waitFor(draft.initialize());
            prepare(desk.run, u"herbal"_s);
            draft.setMedicalAdvice(withUsageLines(u"忌生冷"_s, u"水煎服"_s, u"一日两次"_s));
            draft.selectStoredSignature(9, u"/sig/9.png"_s);
            QTRY_VERIFY(!draft.state().isCalculating);
            QVERIFY(waitForValue(draft.submitPrescription(9)).outcomeUnknown);
            QVERIFY(form.form().ready());
        } else if (question == u"替换当前未提交的处方？") {
            desk.run.write();
            // The session ends on the way to the question, while the lists load.
            for (const QString& list :
                 {u"/prescription/pharmacies"_s, u"/prescription/dosage-forms"_s})
                transport.replace("GET", list,
                                  FakeTransport::json(QJsonObject{{u"code"_s, 401}}, 401));
        }
        QTRY_VERIFY(QFile::exists(desk.run.recovery.filePath()));
        QTest::qWait(100);
        const QString path = desk.run.recovery.filePath();
        const QByteArray saved = fileBytes(path);
        const bool offered = desk.run.recovery.offer().has_value();
        const int sent = transport.count("POST", createPath);

        if (question == u"替换当前未提交的处方？") {
            ask();
            QTRY_VERIFY(desk.atSignIn());
        } else {
            ask();
            QTRY_COMPARE(desk.asked, QStringList{question});
            desk.endSession();
            QVERIFY(desk.atSignIn());
        }
        QTest::qWait(100);
        QVERIFY(!desk.feedback.confirmOpen());
        QCOMPARE(desk.asked.count(question), question == u"替换当前未提交的处方？" ? 0 : 1);
        QVERIFY(steps.openedRecords.isEmpty());
        QCOMPARE(transport.count("POST", createPath), sent);
        QCOMPARE(fileBytes(path), saved);
        QCOMPARE(desk.run.recovery.offer().has_value(), offered);

        transport.replace("GET", u"/prescription/pharmacies"_s,
                          FakeTransport::envelope(
                              QJsonArray{QJsonObject{{u"id"_s, 2}, {u"name"_s, u"禾川中药房"_s}}}));
        transport.replace("GET", u"/prescription/dosage-forms"_s,
                          FakeTransport::envelope(QJsonArray{QJsonObject{{u"name"_s, u"汤剂"_s}}}));
        desk.signIn(question == u"这张处方可能已经提交过" ? routeNames::prescription
                                                          : routeNames::workbench);
        ask();
        QTRY_COMPARE(desk.asked.count(question), question == u"替换当前未提交的处方？" ? 1 : 2);
        QCOMPARE(fileBytes(path), saved);
        desk.feedback.dismissConfirm();
        QTest::qWait(10);
    }

    // A restore while a list the draft needs cannot be loaded, or after its form was renamed, is
    // refused with the reason and the file as it was; once the service answers again the draft
    // comes back whole and sends what it sent before.
    void restoreUnderFailures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pharmacies fail") << u"/prescription/pharmacies"_s << u"药房列表未能加载"_s;
        QTest::newRow("forms fail") << u"/prescription/dosage-forms"_s << u"剂型列表未能加载"_s;
        QTest::newRow("packaging fails") << u"/delivery-packaging"_s << u"包装列表未能加载"_s;
        QTest::newRow("a form renamed") << QString() << u"剂型“汤剂”已不在可选剂型中"_s;
    }
    void restoreUnderFailures() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        QJsonObject kept;
        Sent original;
        {
            Run first(&vault, folder.path());
            scriptPrescribing(first.transport());
            first.signIn(7);
            QCoro::waitFor(first.draft().initialize());
            QVERIFY(waitForValue(first.draft().fillFromReorderData(followUpWithPackaging())));
            QTRY_VERIFY(!first.draft().state().isCalculating);
            QVERIFY(!first.draft().state().packagingNeedsSelection);
            kept = first.snapshot();
            original = whatItSends(first);
            QTest::qWait(100);
        }
        Run again(&vault, folder.path());
        // The first answer fails (or names the form anew); the service answers as before later.
        if (path.isEmpty())
            again.transport().on(
                "GET", u"/prescription/dosage-forms"_s,
                FakeTransport::envelope(QJsonArray{QJsonObject{{u"name"_s, u"汤剂（代煎）"_s}}}));
        else
            again.transport().on("GET", path, serviceFailure);
        scriptPrescribing(again.transport());
        again.signIn(7);
        QTRY_VERIFY(again.recovery.offer().has_value());
        QDir drafts(folder.path());
        const QStringList files = drafts.entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QByteArray saved = fileBytes(drafts.filePath(files.first()));

        const Status refused = waitForValue(again.recovery.restore());
        QVERIFY(!refused);
        QCOMPARE(refused.error(), reason);
        QVERIFY(!again.draft().hasDraft());
        QVERIFY(again.recovery.offer().has_value());
        QTest::qWait(100);
        QCOMPARE(drafts.entryList(QDir::Files), files);
        QCOMPARE(fileBytes(drafts.filePath(files.first())), saved);
        if (path.isEmpty())
            return; // the form keeps its new name: the doctor decides, asked again

        QVERIFY(waitForValue(again.recovery.restore()));
        QCoro::waitFor(again.draft().initialize()); // the form opens
        QTRY_VERIFY(!again.draft().state().isCalculating);
        QCOMPARE(again.snapshot(), kept);
        const Sent restored = whatItSends(again);
        QCOMPARE(restored.calculation, original.calculation);
        QCOMPARE(restored.submission, original.submission);
    }

    // Each link of the draft's way to disk that fails is taken for "not kept": a submission mark
    // that cannot be written stops the submission, and a file older than a submission sent while
    // nothing could be kept comes back only with the warning.
    void crashChain_data() {
        QTest::addColumn<QString>("chain");
        QTest::newRow("mark not written") << u"mark"_s;
        QTest::newRow("key unreadable, then submitted") << u"submitted"_s;
        QTest::newRow("key unreadable, nothing submitted") << u"kept"_s;
    }
    void crashChain() {
        QFETCH(QString, chain);
        QTemporaryDir folder;
        QHash<QString, QString> vault;
        if (chain == u"mark") {
            Run run(&vault, folder.path());
            scriptPrescribing(run.transport());
            run.signIn(7);
            QCoro::waitFor(run.draft().initialize());
            prepare(run, u"herbal"_s);
            const QString path = run.recovery.filePath();
            QTRY_VERIFY(QFile::exists(path));
            QTest::qWait(100);
            // The file can no longer be replaced.
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
            const SubmitResult result = waitForValue(run.draft().submitPrescription(9));
            QVERIFY(!result.success);
            QVERIFY(!result.outcomeUnknown);
            QVERIFY(result.message.contains(u"未提交"_s));
            QCOMPARE(run.transport().count("POST", createPath), 0);
            QVERIFY(!run.draft().state().submissionStartedAtMs);
            QVERIFY(run.draft().hasDraft());
            return;
        }
        const QString path = crashedRunOfDoctor7(vault, folder.path());
        const QByteArray saved = fileBytes(path);
        {
            Run blind(&vault, folder.path(), VaultKeychain::Mode::ReadFails);
            scriptPrescribing(blind.transport());
            blind.transport().replace("POST", createPath,
                                      FakeTransport::envelope(QJsonObject{
                                          {u"order_id"_s, 501}, {u"prescription_id"_s, 501}}));
            QSignalSpy off(&blind.recovery, &DraftRecovery::savingUnavailable);
            blind.signIn(7);
            QTRY_COMPARE(off.count(), 1);
            QCoro::waitFor(blind.draft().initialize());
            prepare(blind, u"herbal"_s);
            if (chain == u"submitted")
                QVERIFY(waitForValue(blind.draft().submitPrescription(9)).success);
            QTest::qWait(50);
        }
        QCOMPARE(fileBytes(path), saved);
        Run next(&vault, folder.path());
        scriptPrescribing(next.transport());
        next.signIn(7);
        QTRY_VERIFY(next.recovery.offer().has_value());
        QCOMPARE(next.recovery.offer()->submissionStartedAtMs.has_value(), chain == u"submitted");
        QCOMPARE(recoveryQuestion(*next.recovery.offer()).title,
                 chain == u"submitted" ? u"恢复可能已提交的处方？"_s : u"恢复上次未提交的处方？"_s);
        if (chain == u"submitted") {
            // Restored, it is sent again only on the doctor's decision.
            QVERIFY(waitForValue(next.recovery.restore()));
            QVERIFY(next.draft().state().submissionStartedAtMs);
        }
    }
};

QTEST_GUILESS_MAIN(TestDraftRecovery)
#include "tst_draft_recovery.moc"
