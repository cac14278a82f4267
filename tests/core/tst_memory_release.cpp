#include "core/memory_release.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QTest>

using namespace hc;

namespace {

bool cached(const QString& key) {
    QPixmap found;
    return QPixmapCache::find(key, &found);
}

} // namespace

class TestMemoryRelease : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The drawn parts of a screen left behind are not kept for the rest of the day, and the
    // screen the doctor has just opened keeps its own while it settles.
    void releaseEmptiesThePixmapCacheASecondAfterTheMove() {
        QPixmap part(32, 32);
        part.fill(Qt::red);
        QVERIFY(QPixmapCache::insert(QStringLiteral("left-behind"), part));

        releaseFreedMemorySoon();
        QTest::qWait(200);
        QVERIFY2(cached(QStringLiteral("left-behind")), "nothing is released at the move itself");

        QTRY_VERIFY_WITH_TIMEOUT(!cached(QStringLiteral("left-behind")), 3000);

        // A later move releases again.
        QVERIFY(QPixmapCache::insert(QStringLiteral("next"), part));
        releaseFreedMemorySoon();
        QTRY_VERIFY_WITH_TIMEOUT(!cached(QStringLiteral("next")), 3000);
    }
};

QTEST_MAIN(TestMemoryRelease)
#include "tst_memory_release.moc"
