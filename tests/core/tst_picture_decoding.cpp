#include "core/image_fetch.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

using namespace hc;

namespace {

QByteArray encoded(const char* format, int side = 8) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A PNG whose header announces `width` × `height` pixels (with its header checksum right).
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray png = encoded("PNG");
    constexpr int ihdr = 8 + 4; // signature, chunk length; then "IHDR" and its 13 bytes
    qToBigEndian(width, png.data() + ihdr + 4);
    qToBigEndian(height, png.data() + ihdr + 8);
    const auto* chunk = reinterpret_cast<const Bytef*>(png.constData() + ihdr);
    qToBigEndian(static_cast<quint32>(crc32(0, chunk, 4 + 13)), png.data() + ihdr + 4 + 13);
    return png;
}

} // namespace

class TestPictureDecoding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only the service's picture formats are decoded, and none beyond the memory limit.
    void decodes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("png") << encoded("PNG") << true;
        QTest::newRow("jpeg") << encoded("JPEG") << true;
        QTest::newRow("bmp") << encoded("BMP") << true;
        QTest::newRow("portable bitmap") << encoded("PBM") << false;
        QTest::newRow("x pixmap") << encoded("XPM") << false;
        QTest::newRow("not a picture") << QByteArray("<html></html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("png of 30000 x 30000") << pngClaiming(30000, 30000) << false;
        QTest::newRow("png of 7000 x 7000") << pngClaiming(7000, 7000) << false;
    }
    void decodes() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decoded);
        const auto image = pictureFromBytes(bytes);
        QCOMPARE(image.has_value(), decoded);
        if (decoded)
            QCOMPARE(image->size(), QSize(8, 8));
    }
};

QTEST_GUILESS_MAIN(TestPictureDecoding)
#include "tst_picture_decoding.moc"
