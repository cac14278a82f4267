/*
 * Exercises the assembled window chrome through AppFixture with the "workbench" route shown. It
 * sends timed mouse presses to the TitleBar and clicks its window controls. It drives the
 * WindowMenu popup by keyboard, and works the close-behavior and exit-confirm dialogs from
 * FeedbackHost, which run the close flow. Results are read from QSignalSpy counts, the window's
 * maximised state, accessible names, stored preferences and where focus lands, and the two dialogs
 * are saved as screenshots.
 */
#include "core/storage_keys.h"
#include "frame/views/app_fixture.h"
#include "frame/views/feedback_host.h"
#include "frame/views/home_layout.h"
#include "frame/views/route_host.h"
#include "support/screenshots.h"
#include "ui/popup_menu.h"
#include "window/views/close_behavior_dialog.h"
#include "window/views/exit_confirm_dialog.h"
#include "window/views/title_bar.h"
#include "window/views/window_menu.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace hc;
using hc::test::AppFixture;

namespace {

// A press and release at a given time; the test clock would add its own gaps otherwise.
void pressAt(QWidget* target, QPoint pos, quint64 timestamp) {
    // Both events are delivered synchronously with sendEvent; the release carries no held buttons,
    // as a real release would.
    const QPointF global = target->mapToGlobal(QPointF(pos));
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(pos), global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        // The timestamp is the clock the title bar's press rule measures gaps with.
        event.setTimestamp(timestamp);
        QApplication::sendEvent(target, &event);
    }
}

// Showing the window and pushing "workbench" puts the home layout and its title bar on screen
// before any test touches them.
struct Chrome : AppFixture {
    Chrome() {
        show();
        router.push(QStringLiteral("workbench"));
    }
    TitleBar* bar() { return root->home()->titleBar(); }
    FeedbackHost* host() { return root->feedbackHost(); }
    // The middle of the bar, 20 px down.
    QPoint freeSpot() { return QPoint(bar()->width() / 2, 20); }
};

} // namespace

class TestWindowChrome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pressesOnTheBar_data() {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QPoint>("moved");
        QTest::addColumn<int>("toggles");
        QTest::addColumn<int>("drags");
        // Every press that does not toggle starts a drag. A toggling pair therefore gives one drag
        // (the first press) and one toggle, and a rejected pair gives two drags.
        QTest::newRow("400 ms, 3 px") << 400 << QPoint(3, 0) << 1 << 1;
        QTest::newRow("600 ms") << 600 << QPoint(0, 0) << 0 << 2;
        // 450 ms is within the time limit, so only the 5 px distance rejects this pair.
        QTest::newRow("5 px") << 450 << QPoint(5, 0) << 0 << 2;
    }
    void pressesOnTheBar() {
        QFETCH(int, delayMs);
        QFETCH(QPoint, moved);
        QFETCH(int, toggles);
        QFETCH(int, drags);
        Chrome c;
        QSignalSpy toggled(c.bar(), &TitleBar::maximizeToggled);
        QSignalSpy dragged(c.bar(), &TitleBar::dragStarted);
        pressAt(c.bar(), c.freeSpot(), 10'000);
        pressAt(c.bar(), c.freeSpot() + moved, 10'000 + delayMs);
        QCOMPARE(toggled.size(), toggles);
        QCOMPARE(dragged.size(), drags);
        // The window ends maximised exactly when one toggle happened.
        QCOMPARE(c.window.isMaximized(), toggles == 1);
    }

    // A drag on the bar of a maximised window restores it with the pressed point still under
    // the pointer.
    void draggingAMaximisedWindowRestoresIt() {
        Chrome c;
        c.window.showMaximized();
        QTRY_VERIFY(c.window.isMaximized());
        // A point three quarters across, off centre, shows the restored window is placed around
        // the press, not just centred.
        const QPoint spot(c.bar()->width() * 3 / 4, 20);
        const QPoint global = c.bar()->mapToGlobal(spot);
        QSignalSpy dragged(c.bar(), &TitleBar::dragStarted);
        pressAt(c.bar(), spot, 50'000);
        QCOMPARE(dragged.size(), 1);
        QTRY_VERIFY(!c.window.isMaximized());
        // The restored frame must still contain the global point that was pressed.
        QVERIFY(c.window.geometry().contains(global));
    }

    void pressesOnWindowButtonsStayThere() {
        Chrome c;
        QSignalSpy toggled(c.bar(), &TitleBar::maximizeToggled);
        QSignalSpy dragged(c.bar(), &TitleBar::dragStarted);
        WindowControls* controls = c.bar()->windowControls();
        // A double-click and two quick presses on the buttons must stay with the buttons and never
        // reach the bar's toggle or drag handling.
        QTest::mouseDClick(controls->minimizeButton(), Qt::LeftButton);
        pressAt(controls->maximizeButton(), QPoint(5, 5), 1000);
        pressAt(controls->maximizeButton(), QPoint(5, 5), 1100);
        QCOMPARE(toggled.size(), 0);
        QCOMPARE(dragged.size(), 0);
        QTest::mouseClick(controls->closeButton(), Qt::LeftButton);
        // Dismissing the behavior question lets the flow finish, so the fixture ends idle.
        QVERIFY(c.dialogs.behaviorVisible()); // the close button itself did its job
        QCOMPARE(toggled.size() + dragged.size(), 0);
        c.dialogs.resolveBehavior(std::nullopt);
        QTRY_VERIFY(!c.flow.running());
    }

    void windowButtons() {
        Chrome c;
        WindowControls* controls = c.bar()->windowControls();
        QCOMPARE(controls->accessibleName(), QStringLiteral("窗口控制"));
        // No window button takes focus, so clicking them leaves the keyboard focus where it was,
        // as checked after maximising.
        for (QWidget* b : {static_cast<QWidget*>(controls->minimizeButton()),
                           static_cast<QWidget*>(controls->maximizeButton()),
                           static_cast<QWidget*>(controls->closeButton())})
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QCOMPARE(controls->maximizeButton()->accessibleName(), QStringLiteral("最大化"));
        QWidget* focused = QApplication::focusWidget();
        QTest::mouseClick(controls->maximizeButton(), Qt::LeftButton);
        QTRY_VERIFY(c.window.isMaximized());
        // After maximising, the maximise button's accessible name and tooltip both switch to the
        // restore label.
        QCOMPARE(controls->maximizeButton()->accessibleName(), QStringLiteral("向下还原"));
        QCOMPARE(controls->maximizeButton()->toolTip(), QStringLiteral("向下还原"));
        QCOMPARE(QApplication::focusWidget(), focused);
        QTest::mouseClick(controls->maximizeButton(), Qt::LeftButton);
        QTRY_VERIFY(!c.window.isMaximized());
    }

    void windowMenuItemsAndMargin() {
        Chrome c;
        PopupMenu* menu = c.bar()->windowMenu()->menu();
        // Opened 3 px from the right edge, the menu is pulled in so its right edge sits
        // WindowMenu::margin inside the window frame. On a window that is not maximised, Restore
        // is disabled, and no item is highlighted on open.
        c.bar()->windowMenu()->openAt(c.window.mapToGlobal(QPoint(c.window.width() - 3, 20)));
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->accessibleName(), QStringLiteral("窗口菜单"));
        QCOMPARE(menu->itemText(WindowMenu::Restore), QStringLiteral("还原"));
        QVERIFY(!menu->isItemEnabled(WindowMenu::Restore));
        QVERIFY(menu->isItemEnabled(WindowMenu::Maximize));
        QVERIFY(menu->isItemEnabled(WindowMenu::Minimize));
        const QRect window = c.window.frameGeometry();
        QCOMPARE(menu->geometry().right(), window.right() - WindowMenu::margin);
        QCOMPARE(menu->highlighted(), -1);
        menu->hide();
    }

    void windowMenuKeys_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("highlighted");
        // With Restore disabled, Down steps through Minimize, Maximize and Close and wraps to
        // Minimize on the fourth press. Up from nothing lands on Close, and Home and End jump to
        // Minimize and Close.
        QTest::newRow("down from nothing") << QList<int>{Qt::Key_Down} << int(WindowMenu::Minimize);
        QTest::newRow("up from nothing") << QList<int>{Qt::Key_Up} << int(WindowMenu::Close);
        QTest::newRow("down skips disabled")
            << QList<int>{Qt::Key_Down, Qt::Key_Down} << int(WindowMenu::Maximize);
        QTest::newRow("down wraps")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
            << int(WindowMenu::Minimize);
        QTest::newRow("home") << QList<int>{Qt::Key_Up, Qt::Key_Home} << int(WindowMenu::Minimize);
        QTest::newRow("end") << QList<int>{Qt::Key_Down, Qt::Key_End} << int(WindowMenu::Close);
    }
    void windowMenuKeys() {
        QFETCH(QList<int>, keys);
        QFETCH(int, highlighted);
        Chrome c;
        PopupMenu* menu = c.bar()->windowMenu()->menu();
        c.bar()->windowMenu()->openAt(c.window.mapToGlobal(QPoint(200, 20)));
        for (int key : keys)
            QTest::keyClick(menu, Qt::Key(key));
        QCOMPARE(menu->highlighted(), highlighted);
        // Escape must close the menu.
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!menu->isVisible());
    }

    void windowMenuGivesFocusBackAndActs() {
        Chrome c;
        // The field sits inside the route host and holds focus before the menu opens, so the test
        // can check where focus returns.
        auto* field = new QLineEdit(c.root->home()->routeHost());
        field->show();
        field->setFocus();
        PopupMenu* menu = c.bar()->windowMenu()->menu();
        c.bar()->windowMenu()->openAt(c.window.mapToGlobal(QPoint(200, 20)));
        QTest::keyClick(menu, Qt::Key_End);
        // End then Return activates the last item, Close, which starts the close flow and hides
        // the menu.
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(!menu->isVisible());
        QVERIFY(c.dialogs.behaviorVisible()); // "关闭" ran the close flow
        c.host()->behaviorDialog()->cancelButton()->click();
        QTRY_VERIFY(!c.flow.running());
        // After the flow is cancelled, focus is back on the field that had it before the menu
        // opened.
        QCOMPARE(c.window.focusWidget(), field);
    }

    void closeFlowDialogs() {
        Chrome c;
        // A draft is always reported, so the exit dialog must show its draft warning.
        c.flow.setDraftSource([] { return true; });
        c.bar()->windowControls()->closeButton()->click();
        CloseBehaviorDialog* behavior = c.host()->behaviorDialog();
        QVERIFY(behavior->isOpen());
        // The behavior dialog opens with tray selected and remember ticked.
        QVERIFY(behavior->trayChoice()->isSelected());
        QVERIFY(behavior->rememberBox()->isChecked());
        test::saveScreenshot(&c.window, QStringLiteral("close-behavior-dialog"));

        // Not closed by Escape or a click beside it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The click lands at (4, 200) in the dialog's own coordinates.
        QTest::mouseClick(behavior, Qt::LeftButton, {}, QPoint(4, 200));
        QVERIFY(behavior->isOpen());

        behavior->exitChoice()->setFocus();
        QTest::keyClick(behavior->exitChoice(), Qt::Key_Space);
        QVERIFY(behavior->exitChoice()->isSelected());
        QVERIFY(!behavior->trayChoice()->isSelected());
        behavior->confirmButton()->click();

        ExitConfirmDialog* exit = c.host()->exitDialog();
        QTRY_VERIFY(exit->isOpen());
        // Confirming with remember ticked stores exit and confirmation "true" before the exit
        // dialog opens.
        QCOMPARE(c.ctx.preferences().get(storageKeys::closeBehavior), u"exit"_qs);
        QCOMPARE(c.ctx.preferences().get(storageKeys::exitConfirm), u"true"_qs);
        QVERIFY(exit->draftWarning()->isVisibleTo(exit));
        QVERIFY(!exit->dontAskBox()->isChecked());
        test::saveScreenshot(&c.window, QStringLiteral("exit-confirm-dialog"));

        // "不再提示" with "取消": nothing more is stored and the window stays.
        exit->dontAskBox()->setChecked(true);
        // Cancelling with "don't ask" ticked leaves the stored confirmation at "true" and does not
        // exit.
        exit->cancelButton()->click();
        QTRY_VERIFY(!c.flow.running());
        QCOMPARE(c.ctx.preferences().get(storageKeys::exitConfirm), u"true"_qs);
        QCOMPARE(c.exits, 0);

        // Next time: straight to the exit dialog, which opens unticked; "退出" leaves.
        c.bar()->windowControls()->closeButton()->click();
        QTRY_VERIFY(exit->isOpen());
        QVERIFY(!behavior->isOpen());
        QVERIFY(!exit->dontAskBox()->isChecked());
        exit->exitButton()->click();
        QTRY_COMPARE(c.exits, 1);
    }

    void behaviorDialogReopensFresh() {
        Chrome c;
        c.bar()->windowControls()->closeButton()->click();
        CloseBehaviorDialog* behavior = c.host()->behaviorDialog();
        behavior->exitChoice()->setFocus();
        // A choice and an unticked remember box in a cancelled round store nothing and do not
        // carry over: the next open shows tray and remember again.
        QTest::keyClick(behavior->exitChoice(), Qt::Key_Return);
        behavior->rememberBox()->setChecked(false);
        behavior->cancelButton()->click();
        QTRY_VERIFY(!c.flow.running());
        QVERIFY(!c.ctx.preferences().get(storageKeys::closeBehavior));
        c.bar()->windowControls()->closeButton()->click();
        QVERIFY(behavior->trayChoice()->isSelected());
        QVERIFY(behavior->rememberBox()->isChecked());
        behavior->confirmButton()->click();
        // The default answer hides to tray once and stores "tray".
        QTRY_COMPARE(c.hides, 1);
        QCOMPARE(c.ctx.preferences().get(storageKeys::closeBehavior), u"tray"_qs);
    }

    void titleBarLooksInactive() {
        Chrome c;
        // The bar's "inactive" property follows the activity state, so styles can dim the bar when
        // the app loses focus.
        c.activity.setFocused(false);
        QCOMPARE(c.bar()->property("inactive").toBool(), true);
        c.activity.setFocused(true);
        QCOMPARE(c.bar()->property("inactive").toBool(), false);
    }
};

QTEST_MAIN(TestWindowChrome)
#include "tst_window_chrome.moc"
