#include "ui/system_desktop_operations.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroTask>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace hc;
using namespace Qt::StringLiterals;

namespace {

template <typename T> QCoro::Task<std::optional<T>> wrapped(QCoro::Task<T> task) {
    co_return co_await std::move(task);
}
template <typename T> T settled(QCoro::Task<T> task) {
    return *QCoro::waitFor(wrapped(std::move(task)));
}

} // namespace

// Receives what would have gone to the system browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class TestSystemDesktopOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        for (const QString& scheme :
             {u"http"_s, u"https"_s, u"file"_s, u"mailto"_s, u"javascript"_s, u"ftp"_s})
            QDesktopServices::setUrlHandler(scheme, &m_browser, "open");
    }
    void cleanupTestCase() {
        for (const QString& scheme :
             {u"http"_s, u"https"_s, u"file"_s, u"mailto"_s, u"javascript"_s, u"ftp"_s})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void onlyWebAddressesReachTheBrowser_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("handed");
        QTest::newRow("https") << "https://cashier.example.com/pay?no=1" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/pay" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://cashier.example.com/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("mail") << "mailto:doctor@example.com" << false;
        QTest::newRow("ftp") << "ftp://files.example.com/a" << false;
        QTest::newRow("no host") << "https:///pay" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAddressesReachTheBrowser() {
        QFETCH(QString, address);
        QFETCH(bool, handed);
        m_browser.opened.clear();
        SystemDesktopOperations desktop;
        const Status opened = settled(desktop.openExternal(address));
        QCOMPARE(opened.isOk(), handed);
        QCOMPARE(m_browser.opened.size(), handed ? 1 : 0);
        if (!handed)
            QVERIFY(!opened.error().isEmpty());
    }

    void copiesAndReadsBack() {
        SystemDesktopOperations desktop;
        const Status copied = settled(desktop.copyText(u"https://pay.example.com/p/患者"_s));
        QVERIFY(copied);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"https://pay.example.com/p/患者"_s);
    }

    void savesThroughTheSaveDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void savesThroughTheSaveDialog() {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        QWidget window;
        window.show();
        SystemDesktopOperations desktop(&window);
        std::optional<Result<bool>> outcome;
        QCoro::connect(desktop.savePngImage("\x89PNG bytes", u"patient-payment-S1.png"_s,
                                            u"保存患者支付二维码"_s),
                       &window, [&outcome](const Result<bool>& result) { outcome = result; });
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<QFileDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), u"保存患者支付二维码"_s);
        QCOMPARE(dialog->nameFilters(), QStringList{u"PNG (*.png)"_s});
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        const QString path = dir.filePath(u"picture.png"_s);
        if (accept) {
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(outcome->isOk());
        QCOMPARE(outcome->value(), accept);
        QCOMPARE(QFile::exists(path), accept);
        if (accept) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("\x89PNG bytes"));
        }
    }

    void writingFailsWithAReason() {
        QTemporaryDir dir;
        const Result<bool> written =
            writeWholeFile(dir.filePath(u"missing/folder/picture.png"_s), "png");
        QVERIFY(!written);
        QVERIFY(!written.error().isEmpty());
    }

private:
    BrowserStandIn m_browser;
};

QTEST_MAIN(TestSystemDesktopOperations)
#include "tst_system_desktop_operations.moc"
