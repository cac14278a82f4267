#include "app/app_context.h"
#include "core/auth/auth_store.h"
#include "prescription/draft_store.h"
#include "prescription/signature_drawing.h"
#include "prescription/signature_points.h"
#include "prescription/views/signature_card.h"
#include "prescription/views/signature_pad.h"
#include "support/demo_context.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabletEvent>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

int breaks(const SignaturePoints& points) {
    return static_cast<int>(std::count(points.cbegin(), points.cend(), std::nullopt));
}

void pen(QWidget* surface, QEvent::Type type, QPointF position) {
    static const QPointingDevice stylus(
        QStringLiteral("pen"), 4711, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    QTabletEvent event(type, &stylus, position, surface->mapToGlobal(position), 0.6, 0, 0, 0, 0, 0,
                       Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                       type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
    QApplication::sendEvent(surface, &event);
}

void shoot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("HC_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(300); // widgets added a moment ago show on the next turn
    window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

struct Host {
    QWidget window;
    Host() {
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

class TestSignatureViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        theme::apply(*qApp);
        m_finger = QTest::createTouchDevice();
    }
    void cleanupTestCase() { delete m_finger; }

    void mouseDrawsWithTheLeftButtonOnly() {
        Host host;
        SignaturePadDialog pad(&host.window);
        pad.openWith({});
        QTRY_VERIFY(pad.isVisible());
        SignatureSurface* surface = pad.surface();
        QVERIFY(!pad.confirmButton()->isEnabled());
        QVERIFY(!pad.clearButton()->isEnabled());

        QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(80, 80));
        QTest::mouseClick(surface, Qt::MiddleButton, {}, QPoint(90, 80));
        QVERIFY(surface->points().isEmpty());

        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(80, 80));
        QCOMPARE(surface->points().size(), 2); // one point, then the stroke's end
        QVERIFY(hasInk(surface->points()));
        QVERIFY(pad.confirmButton()->isEnabled());
        QVERIFY(pad.clearButton()->isEnabled());

        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(100, 120));
        QTest::mouseMove(surface, QPoint(200, 140));
        QTest::mouseMove(surface, QPoint(300, 110));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(300, 110));
        QCOMPARE(breaks(surface->points()), 2);
        QVERIFY(surface->points().size() >= 5);
        shoot(&host.window, QStringLiteral("signature-pad"));

        pad.clearButton()->click();
        QVERIFY(surface->points().isEmpty());
        QVERIFY(!pad.confirmButton()->isEnabled());
    }

    void touchAndPenDraw() {
        Host host;
        SignaturePadDialog pad(&host.window);
        pad.openWith({});
        QTRY_VERIFY(pad.isVisible());
        SignatureSurface* surface = pad.surface();

        QPointingDevice* finger = m_finger;
        QTest::touchEvent(surface, finger).press(0, QPoint(60, 60));
        QTest::touchEvent(surface, finger).move(0, QPoint(160, 90));
        QTest::touchEvent(surface, finger).release(0, QPoint(160, 90));
        QVERIFY(hasInk(surface->points()));
        QCOMPARE(breaks(surface->points()), 1);
        const qsizetype afterTouch = surface->points().size();

        pen(surface, QEvent::TabletPress, QPointF(200, 100));
        pen(surface, QEvent::TabletMove, QPointF(260, 130));
        pen(surface, QEvent::TabletRelease, QPointF(260, 130));
        QCOMPARE(surface->points().size(), afterTouch + 3);
        QCOMPARE(breaks(surface->points()), 2);
    }

    void confirmingHandsOnACopy() {
        Host host;
        SignaturePadDialog pad(&host.window);
        const SignaturePoints earlier{QPointF(0.1, 0.1), std::nullopt};
        pad.openWith(earlier);
        QTRY_VERIFY(pad.isVisible());
        QTest::mouseClick(pad.surface(), Qt::LeftButton, {}, QPoint(50, 50));
        std::optional<SignaturePoints> confirmed;
        connect(&pad, &SignaturePadDialog::confirmed, this,
                [&confirmed](const SignaturePoints& points) { confirmed = points; });
        pad.confirmButton()->click();
        QVERIFY(confirmed);
        QCOMPARE(confirmed->size(), 4);
        QCOMPARE(confirmed->first(), earlier.first());
        QTRY_VERIFY(!pad.isVisible());
    }

    // The card on the demo backend: two stored samples to choose from; choosing one empties the
    // handwritten points, confirming a handwritten one clears the choice.
    void cardSwitchesBetweenStoredAndHandwritten() {
        DemoContext ctx;
        Host host;
        DraftStore& store = ctx.app().prescription();
        auto* card = new SignatureCard(ctx.app(), &host.window);
        card->setGeometry(40, 40, 520, 420);
        card->show();
        QCOMPARE(card->tag()->text(), QStringLiteral("待签名"));
        QCOMPARE(card->preview()->showing(), QStringLiteral("prompt"));
        QVERIFY(!card->rewriteButton()->isVisible());
        QTRY_COMPARE(card->historyEntries().size(), 2);
        for (QAbstractButton* entry : card->historyEntries())
            QVERIFY2(!entry->icon().isNull(), "the stored picture is shown");
        shoot(&host.window, QStringLiteral("signature-card-history"));

        store.setSignaturePoints({QPointF(0.2, 0.5), QPointF(0.7, 0.4), std::nullopt});
        QCOMPARE(card->preview()->showing(), QStringLiteral("ink"));
        QCOMPARE(card->tag()->text(), QStringLiteral("已签名"));
        QVERIFY(card->rewriteButton()->isVisible());
        QCOMPARE(card->preview()->accessibleName(), QStringLiteral("继续手写签名"));

        card->historyEntries().at(1)->click();
        QVERIFY(store.state().signaturePoints.isEmpty());
        QVERIFY(store.state().selectedSignatureId.has_value());
        QCOMPARE(card->preview()->showing(), QStringLiteral("picture"));
        const QSize kept = card->preview()->picture()->size();
        QVERIFY2(kept.width() <= signatureLogicalSize.width() * card->devicePixelRatioF() &&
                     kept.height() <= signatureLogicalSize.height() * card->devicePixelRatioF(),
                 "the card keeps the picture no larger than it shows it");
        QTRY_VERIFY(card->historyEntries().size() == 2 &&
                    card->historyEntries().at(1)->isChecked());

        card->openPad(false);
        QTRY_VERIFY(card->pad()->isVisible());
        QVERIFY(card->pad()->surface()->points().isEmpty());
        QTest::mouseClick(card->pad()->surface(), Qt::LeftButton, {}, QPoint(70, 70));
        card->pad()->confirmButton()->click();
        QVERIFY(!store.state().selectedSignatureId);
        QVERIFY(!store.state().selectedSignatureImageUrl);
        QVERIFY(hasInk(store.state().signaturePoints));
    }

private:
    QPointingDevice* m_finger = nullptr;
};

QTEST_MAIN(TestSignatureViews)
#include "tst_signature_views.moc"
