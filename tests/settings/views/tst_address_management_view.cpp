#include "core/feedback.h"
#include "frame/router.h"
#include "frame/views/feedback_host.h"
#include "frame/views/sub_page_header.h"
#include "settings/address_fixtures.h"
#include "settings/address_store.h"
#include "settings/views/address_card.h"
#include "settings/views/address_edit_dialog.h"
#include "settings/views/address_management_view.h"
#include "settings/views/region_picker.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "support/screenshots.h"
#include "ui/base_modal.h"
#include "ui/state_page.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace hc;
using namespace hc::test;

namespace {

const QString kList = QStringLiteral("/user/addresses");

// The screen in a window of its own, on scripted replies. Notices are collected; a
// confirmation is answered with `confirmAnswer`.
template <typename Context> struct Screen {
    Context ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{ctx.app(), router, feedback, commands};
    QWidget window;
    QList<Notice> notices;
    QList<ConfirmOptions> confirmations;
    bool confirmAnswer = true;
    AddressManagementView* screen = nullptr;
    QVBoxLayout* layout = new QVBoxLayout(&window);

    Screen() {
        window.resize(1100, 720);
        layout->setContentsMargins(0, 0, 0, 0);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        signIn(ctx);
        feedback.attachHost(&window);
    }
    void answerConfirmations() {
        QObject::connect(&feedback, &Feedback::confirmRequested,
                         [this](const ConfirmOptions& options) {
                             confirmations.append(options);
                             feedback.answerConfirm(confirmAnswer);
                         });
    }
    void open() {
        screen = new AddressManagementView(view, &window);
        layout->addWidget(screen);
        window.show();
    }
    QList<AddressCard*> cards() const {
        QList<AddressCard*> visible;
        for (AddressCard* card : screen->findChildren<AddressCard*>()) {
            if (card->isVisibleTo(screen))
                visible.append(card);
        }
        return visible;
    }
    // Cards are replaced on every change and the new ones show a moment later.
    AddressCard* card(int index) const { return cards().value(index); }
    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last().text; }
    QStackedWidget* states() const { return screen->findChild<QStackedWidget*>(); }
};

using FakeScreen = Screen<TestContext>;

QString textOf(const QWidget* parent, const QString& objectName) {
    const auto* label = parent ? parent->findChild<QLabel*>(objectName) : nullptr;
    return label ? label->text() : QString();
}

QJsonObject sentBody(FakeTransport& transport, const QByteArray& method, const QString& path) {
    const HttpRequest* request = transport.last(method, path);
    return request && request->body ? QJsonDocument::fromJson(*request->body).object()
                                    : QJsonObject();
}

QJsonObject mailingWithoutName() {
    QJsonObject record = addressJson(5, QStringLiteral("丁"));
    record.remove(QStringLiteral("address_name"));
    record.insert(QStringLiteral("address_type"), 3);
    record.insert(QStringLiteral("postal_code"), QStringLiteral("450000"));
    return record;
}

QJsonObject unknownTypeWithoutName() {
    QJsonObject record = addressJson(6, QStringLiteral("戊"));
    record.remove(QStringLiteral("address_name"));
    record.insert(QStringLiteral("address_type"), 9);
    return record;
}

void pick(QComboBox* box, const QString& name) {
    QTRY_VERIFY(box->findText(name) >= 0);
    const int index = box->findText(name);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

void fillRegion(RegionPicker* picker) {
    pick(picker->provinceBox(), QStringLiteral("北京市"));
    pick(picker->cityBox(), QStringLiteral("北京市"));
    pick(picker->districtBox(), QStringLiteral("海淀区"));
}

QLineEdit* fieldNamed(QWidget* dialog, const QString& accessibleName) {
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == accessibleName)
            return edit;
    }
    return nullptr;
}

} // namespace

class TestAddressManagementView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cardsShowWhatTheRecordsSay() {
        FakeScreen s;
        s.ctx.transport().on("GET", kList,
                             addressList({addressJson(3, QStringLiteral("甲"), true),
                                          mailingWithoutName(), unknownTypeWithoutName()}));
        s.open();
        QTRY_COMPARE(s.cards().size(), 3);
        const QList<AddressCard*> cards = s.cards();
        QCOMPARE(textOf(cards[0], QStringLiteral("addressLabel")), QStringLiteral("诊所地址"));
        QCOMPARE(textOf(cards[0], QStringLiteral("defaultTag")), QStringLiteral("默认"));
        QVERIFY(!cards[0]->setDefaultButton());
        QCOMPARE(textOf(cards[0], QStringLiteral("fullAddress")),
                 QStringLiteral("河南省郑州市金水区花园路1号"));
        QCOMPARE(textOf(cards[0], QStringLiteral("postalCode")), QString());

        QCOMPARE(textOf(cards[1], QStringLiteral("addressLabel")), QStringLiteral("邮寄地址"));
        QCOMPARE(textOf(cards[1], QStringLiteral("defaultTag")), QString());
        QCOMPARE(cards[1]->setDefaultButton()->text(), QStringLiteral("设为默认"));
        QCOMPARE(textOf(cards[1], QStringLiteral("postalCode")), QStringLiteral("邮编：450000"));
        QCOMPARE(textOf(cards[2], QStringLiteral("addressLabel")), QStringLiteral("其他"));
        QCOMPARE(cards[2]->editButton()->toolTip(), QStringLiteral("编辑"));
        QCOMPARE(cards[2]->deleteButton()->toolTip(), QStringLiteral("删除"));
        QStringList headerButtons;
        for (const QPushButton* button : s.screen->header()->findChildren<QPushButton*>())
            headerButtons.append(button->text());
        QVERIFY(headerButtons.contains(QStringLiteral("新增地址")));
    }

    void spinnerWhileLoadingThenEmptyState() {
        FakeScreen s;
        auto gate = std::make_shared<Notifier>();
        auto held = addressList({});
        held.gate = gate;
        s.ctx.transport().on("GET", kList, held);
        s.open();
        QCOMPARE(s.states()->currentIndex(), 0);
        Q_EMIT gate->fired();
        QTRY_COMPARE(s.states()->currentIndex(), 1);
        QCOMPARE(textOf(s.states()->currentWidget(), QStringLiteral("emptyTitle")),
                 QStringLiteral("暂无地址"));
        QCOMPARE(textOf(s.states()->currentWidget(), QStringLiteral("emptyHint")),
                 QStringLiteral("点击右上角按钮添加地址"));
        QVERIFY(s.notices.isEmpty());
    }

    void openingTwiceWithinFiveMinutes_data() {
        QTest::addColumn<QJsonArray>("list");
        QTest::addColumn<int>("requests");
        QTest::newRow("with addresses") << QJsonArray{addressJson(3, QStringLiteral("甲"))} << 1;
        QTest::newRow("without") << QJsonArray() << 2;
    }
    void openingTwiceWithinFiveMinutes() {
        QFETCH(QJsonArray, list);
        QFETCH(int, requests);
        FakeScreen s;
        s.ctx.transport().on("GET", kList, addressList(list));
        s.open();
        QTRY_VERIFY(!s.ctx.app().addressStore().isLoading());
        delete s.screen;
        s.ctx.clock().advanceMs(240000);
        s.open();
        QTRY_VERIFY(!s.ctx.app().addressStore().isLoading());
        QCOMPARE(s.ctx.transport().count("GET", kList), requests);
    }

    void theDialogChecksInOrderAndSendsNothingUntilComplete() {
        FakeScreen s;
        s.ctx.transport().on("GET", kList, addressList({}));
        s.open();
        s.screen->openNew();
        AddressEditDialog* dialog = s.screen->dialog();
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("modalTitle"))->text(),
                 QStringLiteral("新增地址"));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("添加"));

        QLineEdit* name = fieldNamed(dialog, QStringLiteral("收件人姓名"));
        QLineEdit* phone = fieldNamed(dialog, QStringLiteral("联系电话"));
        QLineEdit* label = fieldNamed(dialog, QStringLiteral("地址名称"));
        auto* detail = dialog->findChild<QPlainTextEdit*>();
        QVERIFY(name && phone && label && detail);
        QCOMPARE(detail->placeholderText(), QStringLiteral("请输入街道、门牌号等详细地址"));
        QCOMPARE(fieldNamed(dialog, QStringLiteral("邮政编码"))->placeholderText(),
                 QStringLiteral("请输入邮政编码（可选）"));

        const auto press = [&] {
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
            return s.lastNotice();
        };
        QCOMPARE(press(), QStringLiteral("请输入收件人姓名"));
        QCOMPARE(s.notices.last().kind, NoticeKind::Error);
        name->setText(QStringLiteral("  王医生 "));
        QCOMPARE(press(), QStringLiteral("请输入联系电话"));
        phone->setText(QStringLiteral("0371-66668888"));
        QCOMPARE(press(), QStringLiteral("请选择完整的省市区信息"));
        pick(dialog->regionPicker()->provinceBox(), QStringLiteral("北京市"));
        pick(dialog->regionPicker()->cityBox(), QStringLiteral("北京市"));
        QCOMPARE(press(), QStringLiteral("请选择完整的省市区信息"));
        pick(dialog->regionPicker()->districtBox(), QStringLiteral("海淀区"));
        QCOMPARE(press(), QStringLiteral("请输入详细地址"));
        detail->setPlainText(QStringLiteral("学院路 1 号"));
        QCOMPARE(press(), QStringLiteral("请输入地址名称"));
        QVERIFY(dialog->isOpen());
        QCOMPARE(s.ctx.transport().count("POST", kList), 0);
    }

    void anAddedAddressAppearsAtTheEnd() {
        FakeScreen s;
        s.ctx.transport().on("GET", kList,
                             addressList({addressJson(3, QStringLiteral("甲"), true)}));
        s.ctx.transport().on(
            "POST", kList,
            FakeTransport::json(
                QJsonObject{{QStringLiteral("code"), 200},
                            {QStringLiteral("data"), addressJson(42, QStringLiteral("王医生"))}},
                201));
        s.open();
        QTRY_COMPARE(s.cards().size(), 1);
        s.screen->openNew();
        AddressEditDialog* dialog = s.screen->dialog();
        fieldNamed(dialog, QStringLiteral("收件人姓名"))->setText(QStringLiteral(" 王医生 "));
        fieldNamed(dialog, QStringLiteral("联系电话"))->setText(QStringLiteral("13900000000"));
        fillRegion(dialog->regionPicker());
        dialog->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral(" 学院路 1 号 "));
        fieldNamed(dialog, QStringLiteral("地址名称"))->setText(QStringLiteral("家"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isOpen());

        QTRY_COMPARE(s.lastNotice(), QStringLiteral("地址添加成功"));
        const QJsonObject sent = sentBody(s.ctx.transport(), "POST", kList);
        QCOMPARE(sent.value(u"recipient_name"), QJsonValue(QStringLiteral("王医生")));
        QCOMPARE(sent.value(u"district"), QJsonValue(QStringLiteral("海淀区")));
        QCOMPARE(sent.value(u"detail_address"), QJsonValue(QStringLiteral("学院路 1 号")));
        QCOMPARE(sent.value(u"address_type"), QJsonValue(1));
        QCOMPARE(sent.value(u"is_default"), QJsonValue(false));
        QTRY_COMPARE(s.cards().size(), 2);
        QCOMPARE(textOf(s.card(1), QStringLiteral("recipientName")), QStringLiteral("王医生"));
    }

    // A refused address keeps the dialog and what was typed; "添加" waits while it is sent.
    void aRefusedAddKeepsTheDialog() {
        FakeScreen s;
        s.ctx.transport().on("GET", kList, addressList({}));
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply refused = FakeTransport::json(
            QJsonObject{{QStringLiteral("code"), 400},
                        {QStringLiteral("message"), QStringLiteral("地址数量已达上限")}},
            200);
        refused.gate = gate;
        s.ctx.transport().on("POST", kList, refused);
        s.ctx.transport().on(
            "POST", kList,
            FakeTransport::json(
                QJsonObject{{QStringLiteral("code"), 200},
                            {QStringLiteral("data"), addressJson(42, QStringLiteral("王医生"))}},
                201));
        s.open();
        s.screen->openNew();
        AddressEditDialog* dialog = s.screen->dialog();
        fieldNamed(dialog, QStringLiteral("收件人姓名"))->setText(QStringLiteral("王医生"));
        fieldNamed(dialog, QStringLiteral("联系电话"))->setText(QStringLiteral("13900000000"));
        fillRegion(dialog->regionPicker());
        dialog->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("学院路 1 号"));
        fieldNamed(dialog, QStringLiteral("地址名称"))->setText(QStringLiteral("家"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(!dialog->confirmButton()->isEnabled());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        Q_EMIT gate->fired();
        QTRY_COMPARE(s.lastNotice(), QStringLiteral("创建地址失败: 地址数量已达上限"));
        QCOMPARE(s.notices.last().kind, NoticeKind::Error);
        QVERIFY(dialog->isOpen());
        QVERIFY(dialog->confirmButton()->isEnabled());
        QCOMPARE(dialog->form().recipientName, QStringLiteral("王医生"));
        QCOMPARE(s.ctx.transport().count("POST", kList), 1);

        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(s.lastNotice(), QStringLiteral("地址添加成功"));
        QVERIFY(!dialog->isOpen());
        QTRY_COMPARE(s.cards().size(), 1);
    }

    // A list that could not be loaded says why instead of "暂无地址", and loads again on "重试".
    void aFailedListSaysWhy() {
        FakeScreen s;
        s.ctx.transport().on("GET", kList,
                             FakeTransport::envelope(QJsonValue(), 503, QStringLiteral("维护中")));
        s.ctx.transport().on("GET", kList, addressList({addressJson(3, QStringLiteral("甲"))}));
        s.open();
        QTRY_COMPARE(s.states()->currentWidget(), s.screen->failedPage());
        QCOMPARE(s.screen->failedPage()->text(), QStringLiteral("获取地址列表失败: 维护中"));
        QVERIFY(s.notices.isEmpty());
        s.screen->failedPage()->button()->click();
        QTRY_COMPARE(s.cards().size(), 1);
    }

    // The dialog over the window goes with the screen, however the screen goes.
    void theDialogGoesWithTheScreen() {
        FakeScreen s;
        s.ctx.transport().on("GET", kList, addressList({}));
        s.open();
        s.screen->openNew();
        const QPointer<AddressEditDialog> dialog = s.screen->dialog();
        QVERIFY(dialog->isOpen());
        delete s.screen;
        QVERIFY(!dialog);
    }

    void editingTheDefaultSendsItAsNotDefaultAndReloads() {
        FakeScreen s;
        // Members this workstation does not know go back as they came.
        QJsonObject stored = addressJson(3, QStringLiteral("甲"), true);
        const QJsonObject geo{{QStringLiteral("lat"), 34.8}, {QStringLiteral("lng"), 113.6}};
        stored.insert(QStringLiteral("geo"), geo);
        stored.insert(QStringLiteral("courier_note"), QStringLiteral("前台代收"));
        s.ctx.transport().on("GET", kList, addressList({mailingWithoutName(), stored}));
        s.ctx.transport().on(
            "GET", kList,
            addressList({mailingWithoutName(), addressJson(3, QStringLiteral("甲乙"), true)}));
        s.ctx.transport().on("PUT", QStringLiteral("/user/addresses/3"),
                             FakeTransport::envelope({}));
        s.open();
        QTRY_COMPARE(s.cards().size(), 2);
        QTest::mouseClick(s.cards().at(1)->editButton(), Qt::LeftButton);
        AddressEditDialog* dialog = s.screen->dialog();
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("保存"));
        QCOMPARE(dialog->form().addressName, QStringLiteral("诊所地址"));
        QCOMPARE(dialog->regionPicker()->district(), QStringLiteral("金水区"));
        fieldNamed(dialog, QStringLiteral("收件人姓名"))->setText(QStringLiteral("甲乙"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);

        QTRY_COMPARE(s.lastNotice(), QStringLiteral("地址更新成功"));
        const QJsonObject sent =
            sentBody(s.ctx.transport(), "PUT", QStringLiteral("/user/addresses/3"));
        QCOMPARE(sent.value(u"is_default"), QJsonValue(false));
        QCOMPARE(sent.value(u"recipient_name"), QJsonValue(QStringLiteral("甲乙")));
        QCOMPARE(sent.value(u"geo"), QJsonValue(geo));
        QCOMPARE(sent.value(u"courier_note"), QJsonValue(QStringLiteral("前台代收")));
        QCOMPARE(s.ctx.transport().count("GET", kList), 2);
        QTRY_COMPARE(textOf(s.card(1), QStringLiteral("recipientName")), QStringLiteral("甲乙"));
    }

    void deletingAsksFirst_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("cardsLeft");
        QTest::newRow("cancelled") << false << FakeTransport::envelope({}) << QString() << 2;
        QTest::newRow("deleted") << true << FakeTransport::envelope({})
                                 << QStringLiteral("地址删除成功") << 1;
        QTest::newRow("refused inside a 200")
            << true
            << FakeTransport::json(
                   QJsonObject{{QStringLiteral("code"), 500},
                               {QStringLiteral("message"), QStringLiteral("该地址已被订单使用")}})
            << QStringLiteral("删除地址失败: 该地址已被订单使用") << 2;
    }
    void deletingAsksFirst() {
        QFETCH(bool, confirmed);
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(QString, notice);
        QFETCH(int, cardsLeft);
        FakeScreen s;
        s.answerConfirmations();
        s.confirmAnswer = confirmed;
        s.ctx.transport().on("GET", kList,
                             addressList({addressJson(3, QStringLiteral("甲"), true),
                                          addressJson(7, QStringLiteral("乙"))}));
        s.ctx.transport().on("DELETE", QStringLiteral("/user/addresses/7"), reply);
        s.open();
        QTRY_COMPARE(s.cards().size(), 2);
        QTest::mouseClick(s.cards().at(1)->deleteButton(), Qt::LeftButton);

        QCOMPARE(s.confirmations.size(), 1);
        const ConfirmOptions asked = s.confirmations.first();
        QCOMPARE(asked.title, QStringLiteral("确认删除"));
        QCOMPARE(asked.content, QStringLiteral("确定要删除这个地址吗？"));
        QCOMPARE(asked.confirmText, QStringLiteral("删除"));
        QCOMPARE(asked.tone, ConfirmTone::Danger);
        QCOMPARE(asked.icon, ConfirmIcon::Danger);
        QTRY_COMPARE(s.lastNotice(), notice);
        if (!notice.isEmpty())
            QCOMPARE(s.notices.last().kind,
                     cardsLeft == 1 ? NoticeKind::Success : NoticeKind::Error);
        QCOMPARE(s.ctx.transport().count("DELETE", QStringLiteral("/user/addresses/7")),
                 confirmed ? 1 : 0);
        QTRY_COMPARE(s.cards().size(), cardsLeft);
    }

    void settingTheDefaultMovesTheTagOnce() {
        FakeScreen s;
        s.answerConfirmations();
        s.ctx.transport().on("GET", kList,
                             addressList({addressJson(3, QStringLiteral("甲"), true),
                                          addressJson(7, QStringLiteral("乙"))}));
        auto gate = std::make_shared<Notifier>();
        auto held = FakeTransport::envelope({});
        held.gate = gate;
        s.ctx.transport().on("POST", QStringLiteral("/user/addresses/7/default"), held);
        s.open();
        QTRY_COMPARE(s.cards().size(), 2);
        QTest::mouseClick(s.card(1)->setDefaultButton(), Qt::LeftButton);
        QTest::mouseClick(s.card(1)->setDefaultButton(), Qt::LeftButton); // still under way
        QTest::mouseClick(s.card(1)->deleteButton(), Qt::LeftButton);
        Q_EMIT gate->fired();
        QTRY_COMPARE(s.lastNotice(), QStringLiteral("已设为默认地址"));
        QCOMPARE(s.ctx.transport().count("POST", QStringLiteral("/user/addresses/7/default")), 1);
        QTRY_COMPARE(textOf(s.card(1), QStringLiteral("defaultTag")), QStringLiteral("默认"));
        QTRY_COMPARE(s.cards().size(), 2);
        QVERIFY(s.card(0)->setDefaultButton());
        QCOMPARE(textOf(s.card(0), QStringLiteral("defaultTag")), QString());
        QCOMPARE(s.ctx.transport().count("GET", kList), 1);
        QCOMPARE(s.notices.size(), 1);
        QVERIFY(s.confirmations.isEmpty()); // the delete waited for nothing else to run
    }

    // Pictures of the screen and of the dialog showing a validation error, for a person to look
    // at; only when HC_SCREENSHOT_DIR names a folder.
    void screenshots() {
        if (!test::screenshotDir())
            QSKIP("pictures only when HC_SCREENSHOT_DIR is set");
        theme::apply(*qApp);
        Screen<DemoContext> s;
        FeedbackHost host(s.feedback, &s.window);
        s.open();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QTRY_COMPARE(s.cards().size(), 1);
        QVERIFY(
            settle(s.ctx.app().addressStore().addAddress(Address::fromJson(mailingWithoutName()))));
        test::saveScreenshot(&s.window, QStringLiteral("addresses"), 400);

        s.screen->openNew();
        AddressEditDialog* dialog = s.screen->dialog();
        fieldNamed(dialog, QStringLiteral("收件人姓名"))->setText(QStringLiteral("王医生"));
        fieldNamed(dialog, QStringLiteral("联系电话"))->setText(QStringLiteral("13900000000"));
        pick(dialog->regionPicker()->provinceBox(), QStringLiteral("河南省"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        test::saveScreenshot(&s.window, QStringLiteral("address-dialog-error"), 400);
    }
};

QTEST_MAIN(TestAddressManagementView)
#include "tst_address_management_view.moc"
