#include "clinic/delegate_payment_service.h"
#include "clinic/payment_fixtures.h"

#include <QTest>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

using Reply = FakeTransport::Reply;

QJsonObject linkData() {
    return {{u"token"_s, u"tok/1"_s},
            {u"session_no"_s, u"S-2025/01"_s},
            {u"prescription_no"_s, u"RX9001"_s},
            {u"pay_url"_s, u"https://Pay.Example.com/p?t=1"_s},
            {u"qr_code"_s, pngDataAddress()},
            {u"expires_at"_s, u"2026-01-01T10:30:00+08:00"_s},
            {u"amount"_s, 128.5},
            {u"status"_s, u"pending"_s}};
}

QJsonObject without(QJsonObject data, const QString& key) {
    data.remove(key);
    return data;
}

QJsonObject with(QJsonObject data, const QString& key, const QJsonValue& value) {
    data.insert(key, value);
    return data;
}

} // namespace

class TestDelegatePayment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsACompleteAnswer() {
        const Result<DelegatePaymentInfo> info = readDelegatePaymentInfo(linkData());
        QVERIFY(info);
        QCOMPARE(info.value().token, u"tok/1"_s);
        QCOMPARE(info.value().sessionNo, u"S-2025/01"_s);
        QCOMPARE(info.value().payUrl, u"https://pay.example.com/p?t=1"_s);
        QCOMPARE(info.value().amount, 128.5);
        QCOMPARE(info.value().expiresAt.toUTC().toString(Qt::ISODate), u"2026-01-01T02:30:00Z"_s);
        QCOMPARE(info.value().status, DelegateStatus::Pending);
        const Result<DelegatePaymentInfo> bare =
            readDelegatePaymentInfo(without(without(linkData(), u"session_no"_s), u"qr_code"_s));
        QVERIFY(bare);
        QVERIFY(bare.value().sessionNo.isEmpty() && bare.value().qrCode.isEmpty());
    }

    void incompleteAnswersAreRejected_data() {
        QTest::addColumn<QJsonObject>("data");
        const QJsonObject data = linkData();
        QTest::newRow("no token") << without(data, u"token"_s);
        QTest::newRow("empty token") << with(data, u"token"_s, u""_s);
        QTest::newRow("http link") << with(data, u"pay_url"_s, u"http://pay.example.com/p"_s);
        QTest::newRow("link without host") << with(data, u"pay_url"_s, u"https:///p"_s);
        QTest::newRow("not a link") << with(data, u"pay_url"_s, u"付款"_s);
        QTest::newRow("no expiry") << without(data, u"expires_at"_s);
        QTest::newRow("bad expiry") << with(data, u"expires_at"_s, u"tomorrow"_s);
        QTest::newRow("zero amount") << with(data, u"amount"_s, 0);
        QTest::newRow("negative amount") << with(data, u"amount"_s, -5);
        QTest::newRow("no amount") << without(data, u"amount"_s);
    }
    void incompleteAnswersAreRejected() {
        QFETCH(QJsonObject, data);
        const Result<DelegatePaymentInfo> info = readDelegatePaymentInfo(data);
        QVERIFY(!info);
        QCOMPARE(info.error(), u"患者支付信息不完整，请重新获取"_s);
    }

    void statusRule_data() {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<int>("status"); // -1: rejected
        QTest::newRow("pending") << QJsonObject{{u"status"_s, u"pending"_s}}
                                 << int(DelegateStatus::Pending);
        QTest::newRow("paid") << QJsonObject{{u"status"_s, u"paid"_s}} << int(DelegateStatus::Paid);
        QTest::newRow("refunded") << QJsonObject{{u"status"_s, u"refunded"_s}}
                                  << int(DelegateStatus::Refunded);
        QTest::newRow("expired") << QJsonObject{{u"status"_s, u"expired"_s}}
                                 << int(DelegateStatus::Expired);
        QTest::newRow("cancelled")
            << QJsonObject{{u"status"_s, u"cancelled"_s}} << int(DelegateStatus::Cancelled);
        QTest::newRow("paid while the sync is pending")
            << QJsonObject{{u"status"_s, u"paid"_s}, {u"sync_pending"_s, true}}
            << int(DelegateStatus::Pending);
        QTest::newRow("sync pending as text does not count")
            << QJsonObject{{u"status"_s, u"paid"_s}, {u"sync_pending"_s, u"true"_s}}
            << int(DelegateStatus::Paid);
        QTest::newRow("unknown word") << QJsonObject{{u"status"_s, u"success"_s}} << -1;
        QTest::newRow("upper case") << QJsonObject{{u"status"_s, u"PAID"_s}} << -1;
        QTest::newRow("none") << QJsonObject() << -1;
    }
    void statusRule() {
        QFETCH(QJsonObject, data);
        QFETCH(int, status);
        const Result<DelegateStatus> read = readDelegateStatus(data);
        QCOMPARE(read ? int(read.value()) : -1, status);
        if (!read)
            QCOMPARE(read.error(), u"支付状态暂未确认，请稍后继续查询"_s);
        // The create answer follows the same rule.
        QJsonObject answer = linkData();
        answer.remove(u"status"_s);
        for (auto it = data.begin(); it != data.end(); ++it)
            answer.insert(it.key(), it.value());
        const Result<DelegatePaymentInfo> info = readDelegatePaymentInfo(answer);
        QCOMPARE(info ? int(info.value().status) : -1, status);
    }

    void qrPictureCheck_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        const QString png = pngDataAddress();
        QTest::newRow("png") << png << true;
        QTest::newRow("jpeg type")
            << QString(png).replace(u"image/png"_s, u"image/jpeg"_s) << false;
        QTest::newRow("upper-case prefix") << QString(png).replace(u"data:"_s, u"DATA:"_s) << false;
        QTest::newRow("not base64") << u"data:image/png;base64,%%%"_s << false;
        QTest::newRow("other bytes")
            << u"data:image/png;base64,"_s + QString::fromLatin1(QByteArray("GIF89a..").toBase64())
            << false;
        QTest::newRow("web address") << u"https://pay.example.com/qr.png"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void qrPictureCheck() {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        const std::optional<QByteArray> picture = decodePngDataAddress(address);
        QCOMPARE(picture.has_value(), usable);
        if (picture)
            QVERIFY(picture->startsWith("\x89PNG\r\n\x1a\n"));
    }

    void smallTexts() {
        QCOMPARE(patientPaymentFileName(u"S-2025/01"_s), u"patient-payment-S-202501.png"_s);
        QCOMPARE(patientPaymentFileName(u"../a b_c:患者"_s), u"patient-payment-ab_c.png"_s);
        QCOMPARE(delegateExpiryText(QDateTime::fromString(u"2026-03-05T01:07:00Z"_s, Qt::ISODate)),
                 u"有效期至 3/5 09:07"_s);
        QCOMPARE(patientPaymentRefusal(true), std::nullopt);
        QCOMPARE(patientPaymentRefusal(false), u"当前未开通患者支付，请联系管理员授权"_s);
        QCOMPARE(patientPaymentRefusal(std::nullopt),
                 u"暂时无法确认患者支付权限，请检查网络后重试"_s);
    }

    void createAnswers_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("rejection"); // shown unchanged
        QTest::newRow("accepted") << FakeTransport::envelope(linkData()) << true << "";
        QTest::newRow("refused with a reason")
            << FakeTransport::envelope(QJsonValue(), 403, u"无权操作"_s) << false << "无权操作";
        QTest::newRow("refused without a reason")
            << FakeTransport::json(QJsonObject{{u"code"_s, 500}, {u"message"_s, u""_s}}) << false
            << "获取患者支付信息失败";
        QTest::newRow("code 0 is not enough")
            << FakeTransport::envelope(linkData(), 0, u"success"_s) << false
            << "获取患者支付信息失败";
        QTest::newRow("data not an object") << FakeTransport::envelope(u"x"_s, 200, u"success"_s)
                                            << false << "获取患者支付信息失败";
        QTest::newRow("http link")
            << FakeTransport::envelope(with(linkData(), u"pay_url"_s, u"http://pay.example.com"_s))
            << false << "患者支付信息不完整，请重新获取";
        QTest::newRow("unknown status")
            << FakeTransport::envelope(with(linkData(), u"status"_s, u"done"_s)) << false
            << "支付状态暂未确认，请稍后继续查询";
        // The network's failure is no rejection: the dialog says so in its own words.
        QTest::newRow("no connection") << FakeTransport::failure() << false << "";
        QTest::newRow("time ran out") << FakeTransport::timeout() << false << "";
    }
    void createAnswers() {
        QFETCH(Reply, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, rejection);
        TestContext ctx;
        signInPayments(ctx);
        ctx.transport().on("POST", u"/payment/delegate"_s, reply);
        const DelegateAnswer<DelegatePaymentInfo> answer =
            settled(ctx.app().delegatePaymentService().create(9001));
        QCOMPARE(answer.rejection.value_or(QString()), rejection);
        QCOMPARE(answer.value.has_value(), accepted);
        const HttpRequest* sent = ctx.transport().last("POST", u"/payment/delegate"_s);
        QVERIFY(sent);
        QCOMPARE(sent->timeoutMs, DelegatePaymentService::timeLimitMs);
        QCOMPARE(
            sentBody(ctx.transport(), "POST", u"/payment/delegate"_s).value(u"prescription_id"),
            QJsonValue(9001));
    }

    void statusAnswers_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("status"); // -1: rejected
        QTest::addColumn<QString>("rejection");
        const QString unconfirmed = u"暂时无法确认支付结果，正在继续查询，请勿重复付款"_s;
        const QJsonObject paid{{u"status"_s, u"paid"_s}};
        QTest::newRow("paid") << FakeTransport::envelope(paid) << int(DelegateStatus::Paid) << "";
        QTest::newRow("paid but syncing")
            << FakeTransport::envelope(with(paid, u"sync_pending"_s, true))
            << int(DelegateStatus::Pending) << "";
        QTest::newRow("unknown status")
            << FakeTransport::envelope(QJsonObject{{u"status"_s, u"ok"_s}}) << -1
            << "支付状态暂未确认，请稍后继续查询";
        QTest::newRow("code 0") << FakeTransport::envelope(paid, 0) << -1 << unconfirmed;
        QTest::newRow("HTTP 201") << FakeTransport::json(
                                         QJsonObject{{u"code"_s, 200}, {u"data"_s, paid}}, 201)
                                  << -1 << unconfirmed;
        QTest::newRow("data not an object")
            << FakeTransport::envelope(u"paid"_s) << -1 << unconfirmed;
        QTest::newRow("not JSON") << Reply{200, "<html>", 0, {}, {}, {}} << -1 << unconfirmed;
        QTest::newRow("link unknown")
            << FakeTransport::envelope(QJsonValue(), 404, u"no"_s) << -1 << unconfirmed;
        QTest::newRow("time ran out") << FakeTransport::timeout() << -1 << unconfirmed;
    }
    void statusAnswers() {
        QFETCH(Reply, reply);
        QFETCH(int, status);
        TestContext ctx;
        signInPayments(ctx);
        ctx.transport().setFallback([reply](const HttpRequest&) { return reply; });
        const DelegateAnswer<DelegateStatus> answer =
            settled(ctx.app().delegatePaymentService().fetchStatus(u"a/b c"_s));
        QCOMPARE(answer.value ? int(*answer.value) : -1, status);
        QTEST(answer.rejection.value_or(QString()), "rejection");
        // Anonymous, the token kept in one path segment.
        QCOMPARE(ctx.transport().sent().size(), 1);
        const HttpRequest& sent = ctx.transport().sent().first();
        QVERIFY(sent.url.endsWith(u"/payment/delegate/a%2Fb%20c"_s));
        for (const auto& [name, value] : sent.headers)
            QVERIFY(name.toLower() != "authorization");
        QCOMPARE(sent.timeoutMs, DelegatePaymentService::timeLimitMs);
    }
};

QTEST_GUILESS_MAIN(TestDelegatePayment)
#include "tst_delegate_payment.moc"
