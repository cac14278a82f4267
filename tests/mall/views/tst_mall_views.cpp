#include "app/app_context.h"
#include "core/storage_keys.h"
#include "mall/views/mall_product_dialog.h"
#include "mall/views/mall_recipient_dialog.h"
#include "support/test_context.h"
#include "ui/activatable_row.h"
#include "ui/busy_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

MallProduct productWith(qint64 stock, const QString& modes) {
    MallProduct product;
    product.id = 3;
    product.name = QStringLiteral("艾灸温养礼盒");
    product.pointsPrice = 1600;
    product.cashPrice = 89;
    product.stock = stock;
    product.paymentModes = modes;
    return product;
}

} // namespace

class TstMallViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepperFollowsStock_data() {
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<int>("reached");
        QTest::newRow("stock 3 stops at 3") << qint64(3) << 3;
        QTest::newRow("stock 0 never stops") << qint64(0) << 12;
        QTest::newRow("unlimited never stops") << qint64(-1) << 12;
    }
    void stepperFollowsStock() {
        QFETCH(qint64, stock);
        QFETCH(int, reached);
        TestContext ctx;
        QWidget host;
        host.resize(1100, 800);
        MallProductDialog dialog(&host);
        dialog.showProduct(productWith(stock, QStringLiteral("points,cash")), ctx.app().requests(),
                           QString());
        QVERIFY(!dialog.minusButton()->isEnabled());
        for (int i = 0; i < 11; ++i)
            dialog.plusButton()->click();
        QCOMPARE(dialog.quantity(), reached);
        QCOMPARE(dialog.plusButton()->isEnabled(), stock <= 0);
        QVERIFY(dialog.minusButton()->isEnabled());
        QCOMPARE(dialog.totalLabel()->text(), QStringLiteral("合计 %1 积分").arg(1600 * reached));
        dialog.chooseMode(MallPaymentMode::Cash);
        QCOMPARE(dialog.orderButton()->label(), QStringLiteral("立即购买"));
        QCOMPARE(dialog.totalLabel()->text(),
                 QStringLiteral("合计 ¥%1").arg(89.0 * reached, 0, 'f', 2));

        QSignalSpy ordered(&dialog, &MallProductDialog::orderRequested);
        dialog.orderButton()->click();
        QCOMPARE(ordered.size(), 1);
        QCOMPARE(ordered.first().at(1).toInt(), reached);
        dialog.setBusy(true);
        dialog.orderButton()->click();
        QCOMPARE(ordered.size(), 1);
    }

    void cashOnlyStartsInCash() {
        TestContext ctx;
        QWidget host;
        host.resize(1100, 800);
        MallProductDialog dialog(&host);
        dialog.open();
        dialog.showProduct(productWith(5, QStringLiteral("cash")), ctx.app().requests(), QString());
        QCOMPARE(dialog.mode(), MallPaymentMode::Cash);
        QVERIFY(dialog.modeChoice(MallPaymentMode::Points)->isHidden());
        QVERIFY(!dialog.modeChoice(MallPaymentMode::Cash)->isHidden());
        dialog.chooseMode(MallPaymentMode::Points);
        QCOMPARE(dialog.mode(), MallPaymentMode::Cash);
    }

    void recipientNeedsEveryField() {
        QWidget host;
        host.resize(1100, 800);
        host.show();
        MallRecipientDialog dialog(&host);
        QCoro::Task<std::optional<MallRecipient>> asked = dialog.run();
        dialog.nameField()->setText(QStringLiteral(" 王某 "));
        dialog.phoneField()->setText(QStringLiteral("13812345678"));
        dialog.confirmButton()->click();
        QVERIFY(dialog.isOpen());
        dialog.addressField()->setPlainText(QStringLiteral("杭州市西湖区文三路 1 号"));
        dialog.confirmButton()->click();
        QVERIFY(!dialog.isOpen());
        const std::optional<MallRecipient> recipient = QCoro::waitFor(std::move(asked));
        QVERIFY(recipient);
        QCOMPARE(recipient->name, QStringLiteral("王某"));
        QCOMPARE(recipient->address, QStringLiteral("杭州市西湖区文三路 1 号"));

        QCoro::Task<std::optional<MallRecipient>> left = dialog.run();
        QVERIFY(dialog.nameField()->text().isEmpty());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!QCoro::waitFor(std::move(left)));
    }
};

QTEST_MAIN(TstMallViews)
#include "tst_mall_views.moc"
