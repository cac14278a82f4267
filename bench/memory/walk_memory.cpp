// Resident memory over a working day: the workstation in its real window on the demo backend,
// walked through every screen and every dialog it opens, ten rounds. Prints the program's resident
// memory after rounds 1, 2 and 10; a leak per visit shows as growth from round 2 on.
//
//   walk_memory [rounds] [--points]   default 10 rounds; --points also prints the memory after
//                                     each point of the first round, to find what holds it
#include "core/memory_release.h"
#include "support/screen_walk.h"
#include "support/workstation.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

double residentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char* argv[]) {
    // As the program starts.
    hc::returnLargeBlocksWhenFreed();
    QApplication app(argc, argv);
    int rounds = 10;
    bool eachPoint = false;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        if (argument == u"--points")
            eachPoint = true;
        else
            rounds = std::max(2, argument.toInt());
    }
    hc::test::Workstation station;
    if (!station.signIn()) {
        std::fprintf(stderr, "signing in failed\n");
        return 1;
    }
    std::printf("signed in: %.1f MiB\n", residentMiB());
    int failures = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (const hc::test::WalkPoint& point : hc::test::screenWalk()) {
            if (!hc::test::visit(station, point)) {
                ++failures;
                std::fprintf(stderr, "round %d: %s did not open\n", round, qPrintable(point.name));
            }
            QTest::qWait(50);
            hc::test::leave(station);
            // What was closed finishes before the next point, as at a doctor's pace.
            QTest::qWait(250);
            if (eachPoint && round == 1)
                std::printf("  %-24s %.1f MiB\n", qPrintable(point.name), residentMiB());
        }
        station.go(hc::routeNames::workbench);
        // Read as the doctor finds it after a moment on the screen: deferred deletions and the
        // image cache have settled, and what the walk freed went back a second after the move.
        QTest::qWait(1500);
        if (round == 1 || round == 2 || round == rounds)
            std::printf("after round %d: %.1f MiB\n", round, residentMiB());
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
