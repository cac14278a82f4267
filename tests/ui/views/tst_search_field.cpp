#include "ui/search_field.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace hc;

class TestSearchField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A screen empties the field itself (the herb search after a pharmacy switch): nothing is
    // reported as typed, and the clear button goes with the text.
    void clearQuietly() {
        SearchField field(QStringLiteral("搜索药材"));
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QSignalSpy typed(&field, &SearchField::typed);
        auto* clearButton = field.findChild<QToolButton*>();
        QVERIFY(clearButton);
        QTest::keyClicks(&field, QStringLiteral("dg"));
        QCOMPARE(typed.count(), 2);
        QTRY_COMPARE(clearButton->property("opacity").toReal(), 1.0);

        field.clearQuietly();
        QVERIFY(field.text().isEmpty());
        QCOMPARE(typed.count(), 2);
        QTRY_COMPARE(clearButton->property("opacity").toReal(), 0.0);

        QTest::keyClicks(&field, QStringLiteral("d"));
        QCOMPARE(typed.count(), 3);
        QTRY_COMPARE(clearButton->property("opacity").toReal(), 1.0);
    }
};

QTEST_MAIN(TestSearchField)
#include "tst_search_field.moc"
