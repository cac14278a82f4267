#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

using namespace hc;
using namespace Qt::StringLiterals;

class TestQtTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt's own dialogs (print, save, preview) and standard buttons speak the program's language;
    // installing twice keeps one catalogue.
    void qtsOwnTextsAreChinese_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("standard button") << "QPlatformTheme"
                                         << "Cancel"
                                         << "取消";
        QTest::newRow("save dialog") << "QFileDialog"
                                     << "File &name:"
                                     << "文件名称(&N)：";
    }
    void qtsOwnTextsAreChinese() {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, chinese);
        QVERIFY2(installQtTranslations(*QCoreApplication::instance()),
                 "Qt's Chinese catalogue (qt6-translations-l10n) is needed");
        QVERIFY(installQtTranslations(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 1);
        QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(),
                                             source.toLatin1().constData()),
                 chinese);
    }
};

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
