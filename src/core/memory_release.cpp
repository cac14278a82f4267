#include "core/memory_release.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <QTimer>

#include <chrono>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hc {

void returnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    // A fixed threshold: by default the C library raises it after each large block freed, and
    // later pictures then land in the heap, where a freed one rarely goes back.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void releaseFreedMemorySoon() {
    static bool pending = false;
    if (pending || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    pending = true;
    QTimer::singleShot(std::chrono::seconds(1), QCoreApplication::instance(), [] {
        pending = false;
        // What is on screen draws its parts again at its next paint.
        QPixmapCache::clear();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

} // namespace hc
