#include "ui/clamped_label.h"
#include "ui/plain_tooltip.h"

#include <QTest>
#include <QTextDocument>

using namespace hc;
using namespace Qt::Literals::StringLiterals;

class TestPlainToolTip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the tooltip renders is the text itself: no picture, no markup.
    void rendersBackTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("picture from a share") << u"<img src=\"//x/y\">"_s;
        QTest::newRow("huge picture") << u"当归<img width=30000 height=30000>"_s;
        QTest::newRow("markup-like") << u"a<b>c"_s;
        QTest::newRow("entity") << u"&lt;b&gt; &amp;"_s;
        QTest::newRow("lines and spaces") << u"<b>甲</b>\n乙  丙"_s;
        QTest::newRow("plain") << u"黄芪 30g"_s;
    }
    void rendersBackTheText() {
        QFETCH(QString, text);
        ClampedLabel label(2);
        label.setText(text);
        for (const QString& tip : {plainToolTip(text), label.toolTip()}) {
            QTextDocument rendered;
            if (Qt::mightBeRichText(tip))
                rendered.setHtml(tip);
            else
                rendered.setPlainText(tip);
            QCOMPARE(rendered.toPlainText(), text);
            QVERIFY(!rendered.toHtml().contains(u"<img"_s));
        }
    }
};

QTEST_MAIN(TestPlainToolTip)
#include "tst_plain_tooltip.moc"
