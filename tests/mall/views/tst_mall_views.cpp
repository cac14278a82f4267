#include "app/app_context.h"
#include "clinic/views/online_payment_dialog.h"
#include "core/desktop_operations.h"
#include "core/feedback.h"
#include "core/storage_keys.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "mall/mall_catalogue.h"
#include "mall/views/mall_product_dialog.h"
#include "mall/views/mall_recipient_dialog.h"
#include "mall/views/mall_view.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "support/test_context.h"
#include "ui/activatable_row.h"
#include "ui/busy_button.h"
#include "ui/search_field.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QJsonArray>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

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

// The desktop of a machine without a browser.
class NoBrowser final : public DesktopOperations {
public:
    QStringList opened;
    QCoro::Task<Status> openExternal(QString address) override {
        opened.append(address);
        co_return Status::fail(QStringLiteral("系统没有可用的浏览器"));
    }
    QCoro::Task<Status> copyText(QString) override { co_return okStatus(); }
    QCoro::Task<Status> openFolder(QString) override { co_return okStatus(); }
    QCoro::Task<Result<bool>> savePngImage(QByteArray, QString, QString) override {
        co_return Result<bool>::ok(false);
    }
};

// The mall page in a window of its own, on the demo backend or on scripted answers.
template <typename Context> struct MallScreen {
    Context ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    NoBrowser desktop;
    ViewContext view{ctx.app(), router, feedback, commands, nullptr, nullptr, &desktop};
    QWidget window;
    MallView* page = nullptr;
    QList<Notice> notices;

    MallScreen() {
        theme::apply(*qApp);
        window.resize(1280, 860);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        router.setLoginSource([] { return true; });
        router.markInitialized();
        router.push(routeNames::mall);
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        feedback.attachHost(&window);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
    }
    void open() {
        page = new MallView(view, &window);
        window.layout()->addWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!page->catalogue().loading());
    }
    MallProductDialog* openProduct(const QString& name) {
        for (const MallProduct& product : page->catalogue().products())
            if (product.name == name)
                QCoro::waitFor(page->openProduct(product));
        return page->productDialog();
    }
};

QJsonObject summaryWith(const QJsonArray& categories) {
    return {{QStringLiteral("point_summary"), QJsonObject{{QStringLiteral("current_points"), 100}}},
            {QStringLiteral("categories"), categories}};
}

QJsonObject category(qint64 id, const QString& name) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

// The keyword of the last product request.
QString lastKeyword(const FakeTransport& transport) {
    const HttpRequest* sent = transport.last("GET", QStringLiteral("/point-mall/products"));
    return sent ? QUrlQuery(QUrl(sent->url))
                      .queryItemValue(QStringLiteral("keyword"), QUrl::FullyDecoded)
                : QString();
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

    // A product offering neither payment mode cannot be ordered.
    void productWithoutModeIsNotPurchasable() {
        TestContext ctx;
        QWidget host;
        host.resize(1100, 800);
        MallProductDialog dialog(&host);
        dialog.showProduct(productWith(5, QStringLiteral("gift")), ctx.app().requests(), QString());
        QVERIFY(dialog.modeChoice(MallPaymentMode::Points)->isHidden());
        QVERIFY(dialog.modeChoice(MallPaymentMode::Cash)->isHidden());
        QVERIFY(!dialog.orderButton()->isEnabled());
        QCOMPARE(dialog.orderButton()->label(), QStringLiteral("暂不可购买"));
        QCOMPARE(dialog.totalLabel()->text(), QStringLiteral("该商品暂不支持兑换或购买"));
        QSignalSpy ordered(&dialog, &MallProductDialog::orderRequested);
        dialog.orderButton()->click();
        QCOMPARE(ordered.size(), 0);
    }

    // Category chips show their names as text, mark the filter that applies and load with the
    // search text as it stands.
    void categoryFilters() {
        MallScreen<TestContext> s;
        FakeTransport& t = s.ctx.transport();
        const QString summary = QStringLiteral("/point-mall/summary");
        t.on("GET", summary,
             FakeTransport::envelope(summaryWith(QJsonArray{
                 category(1, QStringLiteral("礼品&周边")), category(2, QStringLiteral("课程"))})));
        t.on("GET", QStringLiteral("/point-mall/products"), FakeTransport::envelope(QJsonArray()));
        s.open();
        QList<QPushButton*> chips = s.page->categoryChips();
        QCOMPARE(chips.size(), 3);
        QVERIFY(QKeySequence::mnemonic(chips.at(1)->text()).isEmpty());
        QCOMPARE(chips.at(1)->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
                 QStringLiteral("礼品&周边"));
        QVERIFY(chips.at(0)->isChecked());

        // Typed, not yet submitted: a category change searches with what the field shows.
        s.page->searchField()->setText(QStringLiteral("艾灸"));
        chips.at(2)->click();
        QTRY_VERIFY(!s.page->catalogue().loading());
        QCOMPARE(s.page->catalogue().category(), std::optional<qint64>(2));
        QCOMPARE(lastKeyword(t), QStringLiteral("艾灸"));
        QVERIFY(s.page->categoryChips().at(2)->isChecked());

        // The summary comes back without categories while category 2 still filters the list.
        t.replace("GET", summary, FakeTransport::envelope(QJsonValue(), 500));
        s.page->reload();
        QTRY_VERIFY(!s.page->catalogue().loading());
        chips = s.page->categoryChips();
        QCOMPARE(chips.size(), 1);
        QVERIFY(!chips.at(0)->isChecked());
    }

    // "原饮片商城" says so when the browser cannot be opened.
    void externalMallFailureIsSaid() {
        MallScreen<DemoContext> s;
        s.open();
        s.page->externalButton()->click();
        QTRY_COMPARE(s.notices.size(), 1);
        QCOMPARE(s.desktop.opened.size(), 1);
        QCOMPARE(s.notices.first().kind, NoticeKind::Error);
        QCOMPARE(s.notices.first().text, QStringLiteral("无法打开外部商城：系统没有可用的浏览器"));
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

    // The page goes (navigation, an ended session) with a dialog of its own open over the
    // window: the dialog goes too, and the order waiting on it ends quietly.
    void dialogsGoWithThePage_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("product") << QStringLiteral("product");
        QTest::newRow("recipient") << QStringLiteral("recipient");
        QTest::newRow("payment") << QStringLiteral("payment");
    }
    void dialogsGoWithThePage() {
        QFETCH(QString, dialog);
        MallScreen<DemoContext> s;
        if (dialog == QStringLiteral("recipient")) // no default address can be found
            s.ctx.preferences().set(demo::switchKeys::fail, QStringLiteral("addresses"));
        s.open();
        QPointer<MallProductDialog> detail =
            s.openProduct(QStringLiteral("经方临证精讲（线上课）"));
        QVERIFY(detail);
        QTRY_VERIFY(detail->isOpen());
        QPointer<BaseModal> opened = detail.data();
        if (dialog == QStringLiteral("recipient")) {
            detail->orderButton()->click();
            QTRY_VERIFY(s.page->recipientDialog() && s.page->recipientDialog()->isOpen());
            opened = s.page->recipientDialog();
        } else if (dialog == QStringLiteral("payment")) {
            detail->chooseMode(MallPaymentMode::Cash);
            detail->orderButton()->click();
            QTRY_VERIFY(s.page->paymentDialog() && s.page->paymentDialog()->isOpen());
            opened = s.page->paymentDialog();
        }
        delete s.page;
        QVERIFY(!opened);
        QVERIFY(!detail);
        QTest::qWait(10); // the order that waited on the dialog ends
        QVERIFY(s.notices.isEmpty());
    }
};

QTEST_MAIN(TstMallViews)
#include "tst_mall_views.moc"
