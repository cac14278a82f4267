#include "core/image_fetch.h"
#include "core/image_url.h"
#include "support/test_context.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

const QString host = QStringLiteral("https://api.example.cn");

QByteArray pngBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QCoro::Task<> loadInto(AppContext& app, QString address, std::optional<QImage>& out) {
    out = co_await loadPicture(app.requests(), address, app.settings().apiHost);
}

std::optional<QImage> load(TestContext& ctx, const QString& address) {
    std::optional<QImage> out;
    QCoro::waitFor(loadInto(ctx.app(), address, out));
    return out;
}

bool sentToken(const HttpRequest& request) {
    for (const auto& header : request.headers)
        if (header.first.compare("Authorization", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

class TestImageUrl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolves_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QStringLiteral("  ") << QString();
        QTest::newRow("absolute") << QStringLiteral(" https://cdn.cn/a.png ")
                                  << QStringLiteral("https://cdn.cn/a.png");
        QTest::newRow("plain http")
            << QStringLiteral("http://cdn.cn/a.png") << QStringLiteral("http://cdn.cn/a.png");
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,AAAA")
                              << QStringLiteral("data:image/png;base64,AAAA");
        QTest::newRow("protocol-relative")
            << QStringLiteral("//cdn.cn/s/1.png") << QStringLiteral("https://cdn.cn/s/1.png");
        QTest::newRow("backslashes") << QStringLiteral("\\\\uploads\\\\sign\\1.png")
                                     << QStringLiteral("https://api.example.cn/uploads/sign/1.png");
        QTest::newRow("no leading slash") << QStringLiteral("uploads/1.png")
                                          << QStringLiteral("https://api.example.cn/uploads/1.png");
        QTest::newRow("leading slash") << QStringLiteral("/uploads/1.png")
                                       << QStringLiteral("https://api.example.cn/uploads/1.png");
        QTest::newRow("backslashed protocol-relative")
            << QStringLiteral("\\\\\\cdn.cn\\1.png")
            << QStringLiteral("https://api.example.cn/cdn.cn/1.png");
    }
    void resolves() {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(resolveImageUrl(address, host), expected);
        QCOMPARE(resolveImageUrl(address, host + u'/'), expected);
    }

    void decodesDataAddresses() {
        QCOMPARE(decodeDataAddress(QStringLiteral("data:image/png;base64,QUJD")),
                 QByteArray("ABC"));
        QCOMPARE(decodeDataAddress(QStringLiteral("data:text/plain,a%20b")), QByteArray("a b"));
        QVERIFY(!decodeDataAddress(QStringLiteral("data:image/png;base64,@@@")));
        QVERIFY(!decodeDataAddress(QStringLiteral("https://x.cn/a.png")));
    }

    // A data address is read here; any other goes through the fetch with the resolved address.
    void loadsPictures() {
        TestContext ctx;
        const QString data =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64());
        const auto local = load(ctx, data);
        QVERIFY(local);
        QCOMPARE(local->size(), QSize(4, 3));
        QCOMPARE(ctx.transport().sent().size(), 0);

        FakeTransport::Reply picture;
        picture.body = pngBytes();
        ctx.transport().on("GET", QStringLiteral("/uploads/sign/2.png"), picture);
        const auto fetched = load(ctx, QStringLiteral("\\uploads\\sign\\2.png"));
        QVERIFY(fetched);
        QCOMPARE(ctx.transport().sent().size(), 1);
        QCOMPARE(ctx.transport().sent().first().url,
                 ctx.app().settings().apiHost + QStringLiteral("/uploads/sign/2.png"));
        QVERIFY(!sentToken(ctx.transport().sent().first()));

        QVERIFY(!load(ctx, QStringLiteral("/uploads/missing.png")));
        QVERIFY(!load(ctx, QString()));
    }
};

QTEST_GUILESS_MAIN(TestImageUrl)
#include "tst_image_url.moc"
