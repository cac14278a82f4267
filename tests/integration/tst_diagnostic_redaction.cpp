// A whole demo session written through the diagnostic log: every screen, dialog and wait of the
// walk, searches by patient, herb and template, an error naming a patient, and a sign-out. The
// files must tell support what happened and nothing of the doctor's or the patients' data.
#include "support/screen_walk.h"
#include "support/workstation.h"

#include "app/session_trail.h"
#include "core/auth/auth_store.h"
#include "core/clock.h"
#include "core/diagnostic_log.h"
#include "core/service_client.h"
#include "core/storage_keys.h"
#include "settings/region_data.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

QString readLog(const QString& folder) {
    QString text;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

QJsonArray listOf(Workstation& w, const QString& path, const QString& member, Query query = {}) {
    query.append({QStringLiteral("page_size"), 100});
    const ServiceResult result = QCoro::waitFor(w.app().service().get(path, query));
    const QJsonValue data = result.data;
    return data.isArray() ? data.toArray() : data.toObject().value(member).toArray();
}

// The Chinese texts among an object's members: names, addresses, notes.
QStringList chineseTexts(const QJsonObject& record) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QStringList texts;
    for (const QJsonValue& value : record)
        if (value.isString() && value.toString().size() >= 2 && value.toString().contains(han))
            texts.append(value.toString());
    return texts;
}

} // namespace

class TestDiagnosticRedaction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { trail::setSink(nullptr); }

    void aWholeSessionLeavesNothingPrivate() {
        QTemporaryDir dir;
        DiagnosticLog log(dir.filePath(QStringLiteral("logs")), SystemClock::instance());
        QVERIFY(log.open(QStringLiteral("redaction test")));
        trail::setSink(&log);
        installQtMessageTrail();

        Workstation w;
        SessionTrail sessionTrail(w.app().auth());
        QVERIFY(w.signIn());
        const QString token = w.app().requests().currentToken().value_or(QString());
        const QString refresh =
            w.app().preferences().get(storageKeys::refreshToken).value_or(QString());
        QVERIFY(token.size() > 20);

        // One run through every point (the walk is made for a fresh station per point, so a
        // dialog may find the one before it still closing; what it called is logged either way).
        for (const WalkPoint& point : screenWalk()) {
            if (!visit(w, point))
                qInfo("%s did not open in one run", qPrintable(point.name));
            leave(w);
        }

        // What the doctor types into searches travels in queries; what the service answers, in
        // bodies. Neither may reach the log.
        QStringList forbidden{token, token.left(24), refresh, QStringLiteral("13800000000"),
                              QStringLiteral("123456")};
        for (const QJsonValue& patient :
             listOf(w, QStringLiteral("/patients"), QStringLiteral("list")))
            forbidden += chineseTexts(patient.toObject());
        for (const QJsonValue& address :
             listOf(w, QStringLiteral("/user/addresses"), QStringLiteral("addresses")))
            forbidden += chineseTexts(address.toObject());
        const QJsonArray herbs = listOf(
            w, QStringLiteral("/prescription/medicines/search"), QStringLiteral("list"),
            {{QStringLiteral("keyword"), QStringLiteral("h")}, {QStringLiteral("pharmacy_id"), 1}});
        QVERIFY(herbs.size() >= 5);
        for (const QJsonValue& herb : herbs)
            forbidden.append(herb[QStringLiteral("name")].toString());
        listOf(w, QStringLiteral("/patients"), QStringLiteral("list"),
               {{QStringLiteral("keyword"), QStringLiteral("王秀英")}});
        listOf(w, QStringLiteral("/prescription/medicines/search"), QStringLiteral("list"),
               {{QStringLiteral("keyword"), QStringLiteral("黄芪")},
                {QStringLiteral("pharmacy_id"), 1}});
        listOf(w, QStringLiteral("/prescription/templates"), QStringLiteral("list"),
               {{QStringLiteral("keyword"), QStringLiteral("心悸多梦加减")}});
        forbidden += {QStringLiteral("王秀英"), QStringLiteral("心悸多梦加减")};
        w.feedback().error(QStringLiteral("患者「王秀英」13903711201 已存在"));
        QCoro::waitFor(w.app().auth().logout());
        // The region table the address dialogs began to read finishes before the station goes.
        QVERIFY(w.waitUntil([&] { return w.app().regions().isLoaded(); }));

        const QString written = readLog(log.folder());
        forbidden.removeAll(QString());
        for (const QString& secret : forbidden)
            QVERIFY2(!written.contains(secret), qPrintable(QStringLiteral("written: ") + secret));
        static const QRegularExpression phone(QStringLiteral("1[3-9]\\d{9}"));
        QVERIFY(!phone.match(written).hasMatch());
        QVERIFY(!written.contains(QStringLiteral("Bearer")));

        // And what support needs is there.
        for (const QString& expected :
             {QStringLiteral(" start redaction test\n"),
              QStringLiteral(" session signed in, doctor "),
              QStringLiteral(" call GET /profile 200 code=200 "),
              QStringLiteral(" call GET /patients?keyword&page_size 200 code=200 "),
              QStringLiteral(" notice error: 患者「…」… 已存在\n"),
              QStringLiteral(" session signed out\n")})
            QVERIFY2(written.contains(expected), qPrintable(expected));
    }
};

QTEST_MAIN(TestDiagnosticRedaction)
#include "tst_diagnostic_redaction.moc"
