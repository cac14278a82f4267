#include "core/feedback.h"
#include "frame/router.h"
#include "frame/views/feedback_host.h"
#include "frame/views/notice_area.h"
#include "support/screenshots.h"
#include "ui/base_modal.h"
#include "ui/busy_overlay.h"
#include "ui/confirm_dialog.h"
#include "ui/skeleton_cards.h"
#include "ui/skeleton_rows.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace hc;
using namespace Qt::StringLiterals;

namespace {

// A window with a field outside any dialog, so focus return can be seen.
struct Window {
    QWidget root;
    QLineEdit* outside = new QLineEdit(&root);
    Window() {
        root.resize(1000, 700);
        root.show();
        root.activateWindow();
        if (!QTest::qWaitForWindowActive(&root))
            qWarning("window did not become active");
        outside->setFocus();
    }
};

BaseModal* modalWithFields(QWidget* host, bool maskClosable) {
    auto* modal = new BaseModal(host);
    modal->setTitle(QStringLiteral("编辑"));
    modal->setMaskClosable(maskClosable);
    modal->bodyLayout()->addWidget(new QLineEdit);
    modal->bodyLayout()->addWidget(new QComboBox);
    auto* ok = new QPushButton(QStringLiteral("确定"));
    modal->footerLayout()->addWidget(ok);
    return modal;
}

} // namespace

class TestFeedbackViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapeAndBackdrop_data() {
        QTest::addColumn<bool>("maskClosable");
        QTest::addColumn<bool>("useBackdrop");
        QTest::newRow("escape, closable") << true << false;
        QTest::newRow("escape, not closable") << false << false;
        QTest::newRow("backdrop, closable") << true << true;
        QTest::newRow("backdrop, not closable") << false << true;
    }
    void escapeAndBackdrop() {
        QFETCH(bool, maskClosable);
        QFETCH(bool, useBackdrop);
        Window w;
        BaseModal* modal = modalWithFields(&w.root, maskClosable);
        QSignalSpy dismissed(modal, &BaseModal::dismissed);
        modal->open();
        QVERIFY(modal->isOpen());
        if (useBackdrop)
            QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(modal->isOpen(), !maskClosable);
        QCOMPARE(dismissed.size(), maskClosable ? 1 : 0);
    }

    void escapeClosesOpenDropDownFirst() {
        Window w;
        BaseModal* modal = modalWithFields(&w.root, true);
        modal->open();
        auto* combo = modal->panel()->findChild<QComboBox*>();
        combo->addItems({QStringLiteral("汤剂"), QStringLiteral("膏方")});
        combo->showPopup();
        QVERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QVERIFY(modal->isOpen());
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!modal->isOpen());
    }

    void pressInsidePanelKeepsDialog() {
        Window w;
        BaseModal* modal = modalWithFields(&w.root, true);
        modal->open();
        QTest::mouseClick(modal->panel(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(modal->isOpen());
    }

    void focusMovesInAndBack() {
        Window w;
        BaseModal* modal = modalWithFields(&w.root, true);
        modal->open();
        auto* field = modal->panel()->findChild<QLineEdit*>();
        QCOMPARE(QApplication::focusWidget(), field);
        modal->closeModal();
        QCOMPARE(QApplication::focusWidget(), w.outside);
    }

    void tabStaysInside() {
        Window w;
        BaseModal* modal = modalWithFields(&w.root, true);
        modal->open();
        QList<QWidget*> visited;
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget());
        }
        for (QWidget* v : visited)
            QVERIFY2(modal->isAncestorOf(v), "Tab left the dialog");
        QVERIFY(visited.contains(modal->panel()->findChild<QComboBox*>()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(modal->isAncestorOf(QApplication::focusWidget()));
    }

    void topmostTakesEscape() {
        Window w;
        BaseModal* lower = modalWithFields(&w.root, true);
        BaseModal* upper = modalWithFields(&w.root, true);
        lower->open();
        upper->open();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!upper->isOpen());
        QVERIFY(lower->isOpen());
        QVERIFY(lower->isAncestorOf(QApplication::focusWidget()));
    }

    void confirmThroughTheDialog_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << QStringLiteral("删除") << true;
        QTest::newRow("cancel") << QStringLiteral("取消") << false;
        QTest::newRow("escape") << QString() << false;
    }
    void confirmThroughTheDialog() {
        QFETCH(QString, press);
        QFETCH(bool, answer);
        Window w;
        Feedback feedback;
        auto* host = new FeedbackHost(feedback, &w.root);
        ConfirmOptions options;
        options.title = QStringLiteral("删除模板");
        options.content = QStringLiteral("删除后不可恢复");
        options.confirmText = QStringLiteral("删除");
        options.tone = ConfirmTone::Danger;
        auto task = feedback.askConfirm(options);
        ConfirmDialog* dialog = host->confirmDialog();
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->layer(), int(OverlayWidget::ConfirmLayer));
        if (press.isEmpty()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            for (auto* b : dialog->findChildren<QPushButton*>()) {
                if (b->text() == press)
                    b->click();
            }
        }
        QCOMPARE(QCoro::waitFor(std::move(task)), answer);
        QVERIFY(!dialog->isOpen());
    }

    // Closing a question without a choice is told apart from its cancel button, and both from the
    // program taking it away; a question that must be answered ignores Escape and presses beside
    // it; Enter answers with the button the question prefers.
    void choiceThroughTheDialog_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("maskClosable");
        QTest::addColumn<bool>("cancelIsDefault");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<ConfirmAnswer>("answer");
        QTest::newRow("confirm") << QStringLiteral("恢复") << true << false << false
                                 << ConfirmAnswer::Confirmed;
        QTest::newRow("cancel") << QStringLiteral("放弃") << true << false << false
                                << ConfirmAnswer::Declined;
        QTest::newRow("escape") << QStringLiteral("escape") << true << false << false
                                << ConfirmAnswer::Dismissed;
        QTest::newRow("close button")
            << QStringLiteral("close") << false << false << false << ConfirmAnswer::Dismissed;
        QTest::newRow("escape refused")
            << QStringLiteral("escape") << false << false << true << ConfirmAnswer::Dismissed;
        QTest::newRow("beside it refused")
            << QStringLiteral("backdrop") << false << false << true << ConfirmAnswer::Dismissed;
        QTest::newRow("enter") << QStringLiteral("enter") << true << false << false
                               << ConfirmAnswer::Confirmed;
        QTest::newRow("enter, the cancel button preferred")
            << QStringLiteral("enter") << true << true << false << ConfirmAnswer::Declined;
        QTest::newRow("taken away by the program")
            << QStringLiteral("program") << false << false << false << ConfirmAnswer::Withdrawn;
    }
    void choiceThroughTheDialog() {
        QFETCH(QString, press);
        QFETCH(bool, maskClosable);
        QFETCH(bool, cancelIsDefault);
        QFETCH(bool, stillOpen);
        Window w;
        Feedback feedback;
        auto* host = new FeedbackHost(feedback, &w.root);
        ConfirmOptions options;
        options.title = QStringLiteral("恢复上次未提交的处方？");
        options.confirmText = QStringLiteral("恢复");
        options.cancelText = QStringLiteral("放弃");
        options.maskClosable = maskClosable;
        options.cancelIsDefault = cancelIsDefault;
        auto task = feedback.askChoice(options);
        ConfirmDialog* dialog = host->confirmDialog();
        QVERIFY(dialog->isOpen());
        auto* close = dialog->findChild<QToolButton*>(QStringLiteral("modalClose"));
        if (press == u"escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (press == u"backdrop")
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
        else if (press == u"close")
            close->click();
        else if (press == u"enter")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (press == u"program")
            feedback.withdrawConfirm();
        else
            for (auto* b : dialog->findChildren<QPushButton*>()) {
                if (b->text() == press)
                    b->click();
            }
        QCOMPARE(dialog->isOpen(), stillOpen);
        if (stillOpen)
            close->click();
        QTEST(QCoro::waitFor(std::move(task)), "answer");
        QVERIFY(!dialog->isOpen());
    }

    void atMostThreeNotices() {
        Window w;
        Feedback feedback;
        auto* host = new FeedbackHost(feedback, &w.root);
        for (int i = 1; i <= 4; ++i)
            feedback.info(QStringLiteral("通知 %1").arg(i));
        const auto items = host->notices()->items();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.first()->text(), QStringLiteral("通知 2"));
        QCOMPARE(items.last()->text(), QStringLiteral("通知 4"));
        QVERIFY(host->notices()->geometry().top() >= 40); // below the title bar
    }

    // A short notice keeps one line; a long one wraps at the maximum width.
    void noticeTakesItsNaturalWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("short") << QStringLiteral("登录已过期，请重新登录") << true;
        QTest::newRow("long") << QStringLiteral("对话已完成，但历史保存失败：").repeated(6)
                              << false;
    }
    void noticeTakesItsNaturalWidth() {
        QFETCH(QString, text);
        QFETCH(bool, oneLine);
        Window w;
        Feedback feedback;
        auto* host = new FeedbackHost(feedback, &w.root);
        feedback.error(text);
        NoticeItem* item = host->notices()->items().first();
        QTRY_VERIFY(item->isVisible());
        auto* label = item->findChild<QLabel*>(QStringLiteral("noticeText"));
        const QFontMetrics metrics = label->fontMetrics();
        QCOMPARE(label->height() < 2 * metrics.lineSpacing(), oneLine);
        if (oneLine)
            QVERIFY(label->width() >= metrics.horizontalAdvance(text));
        else
            QCOMPARE(label->width(), NoticeItem::maxTextWidth);
        QVERIFY(item->geometry().left() >= 0);
    }

    // A newer notice about the same thing replaces the older one, a success answers the
    // complaints before it, and what is left still expires.
    void newerNoticesReplaceOlderOnes_data() {
        QTest::addColumn<QStringList>("raised"); // kind letter and text
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("same text once")
            << QStringList{u"w积分不足"_s, u"w积分不足"_s} << QStringList{u"积分不足"_s};
        QTest::newRow("success answers the warning")
            << QStringList{u"w请填写或选择这位患者的收货地址"_s, u"s收货信息已保存"_s}
            << QStringList{u"收货信息已保存"_s};
        QTest::newRow("success answers the error")
            << QStringList{u"e积分不足"_s, u"i正在兑换"_s, u"s兑换成功"_s}
            << QStringList{u"正在兑换"_s, u"兑换成功"_s};
        QTest::newRow("a warning leaves the success")
            << QStringList{u"s已保存"_s, u"w请输入收件人姓名"_s}
            << QStringList{u"已保存"_s, u"请输入收件人姓名"_s};
    }
    void newerNoticesReplaceOlderOnes() {
        QFETCH(QStringList, raised);
        QFETCH(QStringList, shown);
        Window w;
        Feedback feedback;
        auto* host = new FeedbackHost(feedback, &w.root);
        for (const QString& notice : std::as_const(raised)) {
            const QChar kind = notice.front();
            const NoticeKind noticeKind = kind == u's'   ? NoticeKind::Success
                                          : kind == u'w' ? NoticeKind::Warning
                                          : kind == u'e' ? NoticeKind::Error
                                                         : NoticeKind::Info;
            feedback.notify(noticeKind, notice.mid(1), 60);
        }
        QStringList texts;
        for (const NoticeItem* item : host->notices()->items())
            texts.append(item->text());
        QCOMPARE(texts, shown);
        QTRY_VERIFY(host->notices()->items().isEmpty());
        QTRY_VERIFY(!host->notices()->isVisible());
    }

    // Complaints about the screen left go with it; one raised as the screen changes, and every
    // success, stays.
    void complaintsGoWithTheirScreen() {
        Window w;
        Feedback feedback;
        auto* host = new FeedbackHost(feedback, &w.root);
        feedback.warning(u"请输入收件人姓名"_s, 60000);
        feedback.success(u"已复制"_s, 60000);
        QTest::qWait(NoticeArea::screenChangeGraceMs + 50);
        feedback.info(u"已打开订单"_s, 60000);
        feedback.error(u"支付金额校验失败，请刷新订单后重试"_s, 60000);
        host->screenChanged();
        QStringList texts;
        for (const NoticeItem* item : host->notices()->items())
            texts.append(item->text());
        QCOMPARE(texts, (QStringList{u"已复制"_s, u"已打开订单"_s,
                                     u"支付金额校验失败，请刷新订单后重试"_s}));
    }

    void noticeStaysWhileHovered() {
        Window w;
        Feedback feedback;
        auto* host = new FeedbackHost(feedback, &w.root);
        feedback.success(QStringLiteral("已保存"), 30);
        feedback.success(QStringLiteral("已复制"), 30);
        NoticeItem* hovered = host->notices()->items().first();
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(hovered, &enter);
        QTRY_COMPARE(host->notices()->items().size(), 1);
        QCOMPARE(host->notices()->items().first()->text(), QStringLiteral("已保存"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(hovered, &leave);
        QTRY_VERIFY(host->notices()->items().isEmpty());
    }

    void busyOverlayBlocksAndStacks() {
        Window w;
        Feedback feedback;
        auto* host = new FeedbackHost(feedback, &w.root);
        BaseModal* modal = modalWithFields(&w.root, true);
        modal->open();
        feedback.showBusy(QStringLiteral("正在提交处方…"));
        BusyOverlay* busy = host->busyOverlay();
        QVERIFY(busy->isVisible());
        QCOMPARE(busy->message(), QStringLiteral("正在提交处方…"));
        QCOMPARE(w.root.childAt(500, 350)->window(), &w.root);
        QVERIFY(busy == w.root.childAt(10, 10) || busy->isAncestorOf(w.root.childAt(10, 10)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(modal->isOpen()); // the busy layer takes the keys
        feedback.hideBusy();
        QVERIFY(!busy->isVisible());
        QVERIFY(modal->isAncestorOf(QApplication::focusWidget()));
    }

    void skeletonRowWidths_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("percent");
        QTest::newRow("r1 c1") << 1 << 1 << 70;
        QTest::newRow("r1 c2") << 1 << 2 << 38;
        QTest::newRow("r1 c6") << 1 << 6 << 58;
        QTest::newRow("r2 c1") << 2 << 1 << 38;
        QTest::newRow("r4 c2") << 4 << 2 << 30;
        QTest::newRow("r7 c7") << 7 << 7 << 58;
    }
    void skeletonRowWidths() {
        QFETCH(int, row);
        QFETCH(int, cell);
        QFETCH(int, percent);
        QCOMPARE(SkeletonRows::barPercent(row, cell), percent);
    }

    void feedbackShots() {
        if (!test::screenshotDir())
            QSKIP("pictures only when HC_SCREENSHOT_DIR is set");
        theme::apply(*qApp);
        Window w;
        w.root.setObjectName(QStringLiteral("pageBackground"));
        w.root.setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(&w.root);
        layout->setContentsMargins(24, 60, 24, 24);
        layout->addWidget(new SkeletonCards(3, 150, true));
        layout->addWidget(new SkeletonRows(5, 5, {2, 1, 1, 1, 1}));
        layout->addStretch(1);
        Feedback feedback;
        new FeedbackHost(feedback, &w.root);
        feedback.warning(QStringLiteral("请先选择药房"));
        ConfirmOptions options;
        options.title = QStringLiteral("退出登录");
        options.content = QStringLiteral("确定要退出当前账号吗？");
        options.confirmText = QStringLiteral("退出登录");
        options.tone = ConfirmTone::Danger;
        options.icon = ConfirmIcon::Logout;
        auto task = feedback.askConfirm(options);
        test::saveScreenshot(&w.root, QStringLiteral("confirm-and-skeletons"), 400);
        feedback.answerConfirm(false);
        QCOMPARE(QCoro::waitFor(std::move(task)), false);
        feedback.showBusy(QStringLiteral("正在提交处方…"));
        test::saveScreenshot(&w.root, QStringLiteral("busy-overlay"), 100);
        feedback.hideBusy();
    }

    void skeletonRowsFollowColumns() {
        SkeletonRows rows(3, 3, {2, 1, 1});
        const QList<QRect> cells = rows.cellRects(400, 0);
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells[0].width(), 200);
        QCOMPARE(cells[2].right(), 399);
        QCOMPARE(rows.accessibleName(), QStringLiteral("加载中"));
    }
};

QTEST_MAIN(TestFeedbackViews)
#include "tst_feedback_views.moc"
