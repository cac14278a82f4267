// Walks the workstation on the demo backend and ends the session (the token revoked, the next
// call answers 401) at every screen, dialog and wait; what the old session opened must go with it,
// and the unsent draft on disk, and a saved draft still to be offered, stay as they were.
#include "support/screen_walk.h"
#include "support/workstation.h"

#include "core/auth/auth_store.h"
#include "frame/route_table.h"
#include "frame/views/notice_area.h"
#include "prescription/draft_recovery.h"
#include "shell/main_window.h"
#include "ui/base_modal.h"
#include "ui/confirm_dialog.h"
#include "ui/overlay_widget.h"
#include "window/views/close_behavior_dialog.h"
#include "window/views/exit_confirm_dialog.h"
#include "window/views/window_frame.h"

#include <QApplication>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

// What is left of the old session over the sign-in screen; empty when nothing is.
QStringList leftovers(Workstation& w) {
    QStringList found;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != &w.window())
            found << QStringLiteral("window %1")
                         .arg(QString::fromLatin1(top->metaObject()->className()));
    for (OverlayWidget* layer : w.window().findChildren<OverlayWidget*>()) {
        if (!layer->isVisible() || qobject_cast<NoticeArea*>(layer) ||
            qobject_cast<WindowFrame*>(layer) || qobject_cast<BaseModal*>(layer))
            continue;
        found << QStringLiteral("layer %1")
                     .arg(QString::fromLatin1(layer->metaObject()->className()));
    }
    // Hidden or not, a dialog a screen opened is gone with the screen; only the window's own stay.
    for (BaseModal* dialog : w.window().findChildren<BaseModal*>()) {
        if (qobject_cast<ConfirmDialog*>(dialog) || qobject_cast<CloseBehaviorDialog*>(dialog) ||
            qobject_cast<ExitConfirmDialog*>(dialog))
            continue;
        found << QStringLiteral("dialog %1")
                     .arg(QString::fromLatin1(dialog->metaObject()->className()));
    }
    if (w.feedback().busy())
        found << QStringLiteral("busy \"%1\"").arg(w.feedback().busyMessage());
    if (w.feedback().confirmOpen())
        found << QStringLiteral("a confirmation");
    if (QApplication::activePopupWidget())
        found << QStringLiteral("a popup");
    return found;
}

bool atSignIn(Workstation& w) {
    return w.router().current().name() == routeNames::login;
}

// The unsent drafts on disk once no save is on its way.
QHash<QString, QByteArray> settledDrafts(Workstation& w) {
    QHash<QString, QByteArray> files = w.draftFiles();
    for (int look = 0; look < 20; ++look) {
        QTest::qWait(150);
        const QHash<QString, QByteArray> now = w.draftFiles();
        if (now == files)
            break;
        files = now;
    }
    return files;
}

} // namespace

class TestSessionEndTour : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_visited = 0; }

    void sessionEndsAnywhere_data() {
        QTest::addColumn<int>("point");
        QTest::addColumn<bool>("held");
        const QList<WalkPoint>& walk = screenWalk();
        for (int i = 0; i < walk.size(); ++i) {
            QTest::newRow(qPrintable(walk.at(i).name)) << i << false;
            QTest::newRow(qPrintable(walk.at(i).name + QStringLiteral(" (reply held)")))
                << i << true;
        }
    }

    // The session ends at the point; with `held`, while the point's own replies are on their way
    // (they arrive after the end, as a reply the service already acted on does).
    void sessionEndsAnywhere() {
        QFETCH(int, point);
        QFETCH(bool, held);
        const WalkPoint& at = screenWalk().at(point);
        const auto computer = std::make_shared<Computer>();
        if (at.savedDraft)
            leaveDraftBehind(computer);
        Workstation w(computer);
        QVERIFY(w.signIn());
        if (held) {
            QVERIFY(w.go(at.route, at.params));
            w.replies().hold(true);
        }
        // With its replies held, what the point opens may still be waiting for them.
        QVERIFY2(visit(w, at) || held, qPrintable(at.name + QStringLiteral(" did not open")));
        w.replies().hold(false);
        ++m_visited;
        const QHash<QString, QByteArray> drafts = settledDrafts(w);
        const bool offered = w.app().draftRecovery().offer().has_value();
        QCOMPARE(offered, at.savedDraft);

        w.revokeSession();
        // A call of the session's own, as any screen's next call would be.
        w.app().auth().refreshUserInfo();
        QVERIFY(w.waitUntil([&] { return atSignIn(w); }));
        QTRY_VERIFY2(leftovers(w).isEmpty(), qPrintable(leftovers(w).join(u", ")));
        QCOMPARE(w.draftFiles(), drafts);
        QCOMPARE(w.app().draftRecovery().offer().has_value(), offered);

        // The replies of the ended session arrive now and change nothing.
        w.replies().release();
        QTest::qWait(200);
        QVERIFY(atSignIn(w));
        QVERIFY2(leftovers(w).isEmpty(), qPrintable(leftovers(w).join(u", ")));
        QCOMPARE(w.draftFiles(), drafts);
        QCOMPARE(w.app().draftRecovery().offer().has_value(), offered);

        w.restoreService();
        QVERIFY(w.signIn());
        QVERIFY(visit(w, at));
        leave(w);
    }

    void cleanupTestCase() { qInfo("session ended at %d points", m_visited); }

private:
    int m_visited = 0;
};

QTEST_MAIN(TestSessionEndTour)
#include "tst_session_end_tour.moc"
