#include "frame/input_filter.h"

#include <QKeyEvent>
#include <QTest>

using namespace hc;

namespace {

// Records the keys and buttons that reach it.
class Receiver : public QObject {
public:
    QList<int> keys;
    QList<int> buttons;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent*>(e)->key());
        if (e->type() == QEvent::MouseButtonPress)
            buttons.append(int(static_cast<QMouseEvent*>(e)->button()));
        return QObject::event(e);
    }
};

} // namespace

class TestInputFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("suppressed");
        const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, meta = Qt::MetaModifier,
                  shift = Qt::ShiftModifier;
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << true;
        QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << ctrl << true;
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << shift << true;
        QTest::newRow("Alt+F5") << int(Qt::Key_F5) << alt << false;
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << ctrl << true;
        QTest::newRow("Ctrl+Shift+R") << int(Qt::Key_R) << (ctrl | shift) << true;
        QTest::newRow("Meta+P") << int(Qt::Key_P) << meta << true;
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << true;
        QTest::newRow("plain R") << int(Qt::Key_R) << 0 << false;
        QTest::newRow("Shift+P") << int(Qt::Key_P) << shift << false;
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << alt << true;
        QTest::newRow("Alt+Shift+Right") << int(Qt::Key_Right) << (alt | shift) << true;
        QTest::newRow("Alt+Ctrl+Left") << int(Qt::Key_Left) << (alt | ctrl) << false;
        QTest::newRow("Alt+Meta+Right") << int(Qt::Key_Right) << (alt | meta) << false;
        QTest::newRow("Left") << int(Qt::Key_Left) << 0 << false;
        QTest::newRow("F7") << int(Qt::Key_F7) << 0 << true;
        QTest::newRow("Shift+F7") << int(Qt::Key_F7) << shift << true;
        QTest::newRow("Ctrl+F7") << int(Qt::Key_F7) << ctrl << false;
        QTest::newRow("Meta+F7") << int(Qt::Key_F7) << meta << false;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << false;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, suppressed);
        QCOMPARE(isSuppressedKey(key, Qt::KeyboardModifiers(modifiers)), suppressed);

        // The same verdict for a key that travels through the application.
        InputFilter filter;
        Receiver receiver;
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(&receiver, &press);
        QCOMPARE(receiver.keys.isEmpty(), suppressed);
    }

    void mouseButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("suppressed");
        QTest::newRow("back") << int(Qt::BackButton) << true;
        QTest::newRow("forward") << int(Qt::ForwardButton) << true;
        QTest::newRow("left") << int(Qt::LeftButton) << false;
        QTest::newRow("middle") << int(Qt::MiddleButton) << false;
    }
    void mouseButtons() {
        QFETCH(int, button);
        QFETCH(bool, suppressed);
        InputFilter filter;
        Receiver receiver;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                          Qt::MouseButton(button), Qt::MouseButton(button), Qt::NoModifier);
        QCoreApplication::sendEvent(&receiver, &press);
        QCOMPARE(receiver.buttons.isEmpty(), suppressed);
    }

    void filterEndsWithItsOwner() {
        Receiver receiver;
        { InputFilter filter; }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(&receiver, &press);
        QCOMPARE(receiver.keys.size(), 1);
    }
};

QTEST_MAIN(TestInputFilter)
#include "tst_input_filter.moc"
