#include "clinic/order_status.h"
#include "core/clock.h"

#include <QTest>

using namespace hc;

namespace {

OrderStatusFacts withStatus(int status) {
    OrderStatusFacts facts;
    facts.status = status;
    return facts;
}

const QDateTime someTime = QDateTime(QDate(2026, 1, 2), QTime(10, 0));

} // namespace

class TestOrderStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusCodes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<StatusTone>("tone");
        QTest::addColumn<QString>("colour");
        QTest::newRow("1") << 1 << QStringLiteral("待支付") << StatusTone::Warning
                           << QStringLiteral("#f59e0b");
        QTest::newRow("2") << 2 << QStringLiteral("已支付、待接方") << StatusTone::Info
                           << QStringLiteral("#3b82f6");
        QTest::newRow("3 green") << 3 << QStringLiteral("已支付、待接方") << StatusTone::Info
                                 << QStringLiteral("#10b981");
        QTest::newRow("4") << 4 << QStringLiteral("已关闭") << StatusTone::Error
                           << QStringLiteral("#ef4444");
        QTest::newRow("6") << 6 << QStringLiteral("已发货") << StatusTone::Primary
                           << QStringLiteral("#06b6d4");
        QTest::newRow("8") << 8 << QStringLiteral("已退款") << StatusTone::Warning
                           << QStringLiteral("#f97316");
        QTest::newRow("9") << 9 << QStringLiteral("已完成") << StatusTone::Success
                           << QStringLiteral("#10b981");
        QTest::newRow("0") << 0 << QStringLiteral("未知") << StatusTone::Secondary
                           << QStringLiteral("#9ca3af");
        QTest::newRow("10") << 10 << QStringLiteral("未知") << StatusTone::Secondary
                            << QStringLiteral("#9ca3af");
    }
    void statusCodes() {
        QFETCH(int, status);
        QFETCH(QString, label);
        QFETCH(StatusTone, tone);
        QFETCH(QString, colour);
        const StatusBadge badge = recordStatusBadge(withStatus(status));
        QCOMPARE(badge.label, label);
        QCOMPARE(badge.tone, tone);
        QCOMPARE(badge.colour.name(), colour);
    }

    void completion() {
        OrderStatusFacts shipped = withStatus(6);
        shipped.deliveredAt = someTime;
        const StatusBadge badge = recordStatusBadge(shipped);
        QCOMPARE(badge.label, QStringLiteral("已完成"));
        QCOMPARE(badge.tone, StatusTone::Success);
        QCOMPARE(tagStyleOf(badge.tone), TagStyle::Success);

        OrderStatusFacts signedFor = withStatus(5);
        signedFor.shippingStatus = 4;
        signedFor.statusText = QStringLiteral("processing");
        QCOMPARE(orderStatusBadge(signedFor).label, QStringLiteral("已完成"));
        QVERIFY(!isCompleted(withStatus(6)));
    }

    void receivingStage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<std::optional<QString>>("songling");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("orderColour");
        const std::optional<QString> none;
        QTest::newRow("status 2 received")
            << 2 << std::optional<QString>(QStringLiteral(" 接方 ")) << none
            << QStringLiteral("接方") << QStringLiteral("#3b82f6");
        QTest::newRow("status 3 from partner")
            << 3 << std::optional<QString>(QStringLiteral(" "))
            << std::optional<QString>(QStringLiteral("RECEIVED")) << QStringLiteral("接方")
            << QStringLiteral("#10b981");
        QTest::newRow("current wins over partner")
            << 2 << std::optional<QString>(QStringLiteral("煎药"))
            << std::optional<QString>(QStringLiteral("10")) << QStringLiteral("已支付、待接方")
            << QStringLiteral("#3b82f6");
        QTest::newRow("status 5 not relabelled")
            << 5 << std::optional<QString>(QStringLiteral("接方环节")) << none
            << QStringLiteral("制作中") << QStringLiteral("#8b5cf6");
    }
    void receivingStage() {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, current);
        QFETCH(std::optional<QString>, songling);
        QFETCH(QString, label);
        QFETCH(QString, orderColour);
        OrderStatusFacts facts = withStatus(status);
        facts.currentProcessStatus = current;
        facts.songlingStatus = songling;
        QCOMPARE(recordStatusBadge(facts).label, label);
        const StatusBadge order = orderStatusBadge(facts);
        QCOMPARE(order.label, label);
        QCOMPARE(order.tone, statusCodeBadge(status).tone);
        QCOMPARE(order.colour.name(), orderColour);
    }

    void orderLabels_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("colour");
        QTest::newRow("审方通过") << 3 << QStringLiteral(" 审方通过 ")
                                  << QStringLiteral("已支付、待接方") << QStringLiteral("#3b82f6");
        QTest::newRow("rejected") << 4 << QStringLiteral("rejected") << QStringLiteral("已关闭")
                                  << QStringLiteral("#ef4444");
        QTest::newRow("unmapped making stage")
            << 5 << QStringLiteral("制作中(煎药)") << QStringLiteral("制作中(煎药)")
            << QStringLiteral("#8b5cf6");
        QTest::newRow("unmapped text keeps code colour")
            << 6 << QStringLiteral("运输中") << QStringLiteral("运输中")
            << QStringLiteral("#06b6d4");
        QTest::newRow("blank text")
            << 1 << QStringLiteral("  ") << QStringLiteral("待支付") << QStringLiteral("#f59e0b");
    }
    void orderLabels() {
        QFETCH(int, status);
        QFETCH(QString, statusText);
        QFETCH(QString, label);
        QFETCH(QString, colour);
        OrderStatusFacts facts = withStatus(status);
        facts.statusText = statusText;
        const StatusBadge badge = orderStatusBadge(facts);
        QCOMPARE(badge.label, label);
        QCOMPARE(badge.colour.name(), colour);
    }

    void refundReview() {
        OrderStatusFacts facts = withStatus(2);
        QCOMPARE(refundReviewText(facts), QString());
        QVERIFY(!hasRefundReview(facts));
        facts.refundReviewStatus = 4;
        QVERIFY(hasRefundReview(facts));
        QCOMPARE(refundReviewText(facts), QStringLiteral("审核拒绝"));
        facts.refundReviewRemark = QStringLiteral(" 药已煎制 ");
        QCOMPARE(refundReviewText(facts), QStringLiteral("审核拒绝（药已煎制）"));
        facts.refundReviewStatusText = QStringLiteral("驳回");
        QCOMPARE(refundReviewText(facts), QStringLiteral("驳回（药已煎制）"));
        QCOMPARE(refundReviewLabel(6), QString());
    }

    void refundWindow_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("msBeforeDeadline");
        QTest::addColumn<std::optional<qint64>>("review");
        QTest::addColumn<bool>("possible");
        const std::optional<qint64> none;
        QTest::newRow("paid, before") << 2 << qint64(1) << none << true;
        QTest::newRow("shipped, before") << 6 << qint64(60000) << none << true;
        QTest::newRow("at the deadline") << 2 << qint64(0) << none << false;
        QTest::newRow("after") << 2 << qint64(-1) << none << false;
        QTest::newRow("unpaid") << 1 << qint64(60000) << none << false;
        QTest::newRow("completed") << 9 << qint64(60000) << none << false;
        QTest::newRow("review exists") << 3 << qint64(60000) << std::optional<qint64>(1) << false;
        QTest::newRow("review 0 is none") << 3 << qint64(60000) << std::optional<qint64>(0) << true;
    }
    void refundWindow() {
        QFETCH(int, status);
        QFETCH(qint64, msBeforeDeadline);
        QFETCH(std::optional<qint64>, review);
        QFETCH(bool, possible);
        ManualClock clock;
        OrderStatusFacts facts = withStatus(status);
        facts.refundReviewStatus = review;
        facts.refundDeadline = QDateTime::fromMSecsSinceEpoch(clock.nowMs() + msBeforeDeadline);
        QCOMPARE(canApplyRefund(facts, clock), possible);
    }

    void refundNeedsDeadlineAndCurrentTime() {
        ManualClock clock;
        OrderStatusFacts facts = withStatus(2);
        QVERIFY(!canApplyRefund(facts, clock));
        facts.refundDeadline = QDateTime::fromMSecsSinceEpoch(clock.nowMs() + 1000);
        QVERIFY(canApplyRefund(facts, clock));
        clock.advanceMs(1000); // the same order, asked again later
        QVERIFY(!canApplyRefund(facts, clock));
    }

    void paymentKinds() {
        OrderStatusFacts facts = withStatus(1);
        QVERIFY(!isCorporateOrder(facts) && !isOfflineOrder(facts));
        facts.paymentMethod = QStringLiteral("Corporate");
        QVERIFY(isCorporateOrder(facts));
        facts.paymentMethod = QStringLiteral(" OFFLINE ");
        QVERIFY(isOfflineOrder(facts));
        facts.paymentMethod.reset();
        facts.offlinePaymentStatus = QStringLiteral(" None ");
        QVERIFY(!isOfflineOrder(facts));
        facts.offlinePaymentStatus = QStringLiteral("pending_review");
        QVERIFY(isOfflineOrder(facts));
        facts.isCorporateOrder = true;
        QVERIFY(isCorporateOrder(facts));
        QVERIFY(isPillDosageForm(QStringLiteral("制丸(水蜜丸)")));
        QVERIFY(!isPillDosageForm(QStringLiteral("汤剂")));
    }

    void tagStyles() {
        QCOMPARE(tagStyleOf(StatusTone::Error), TagStyle::Danger);
        QCOMPARE(tagStyleOf(StatusTone::Secondary), TagStyle::Neutral);
        QCOMPARE(tagStyleOf(StatusTone::Primary), TagStyle::Primary);
    }
};

QTEST_GUILESS_MAIN(TestOrderStatus)
#include "tst_order_status.moc"
