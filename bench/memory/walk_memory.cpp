// Resident memory over a working day: the workstation in its real window on the demo backend,
// walked through every screen and every dialog it opens, ten rounds. Prints the program's resident
// memory after rounds 1, 2 and 10; a leak per visit shows as growth from round 2 on.
//
//   walk_memory [rounds]        default 10 rounds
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
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;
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
        }
        station.go(hc::routeNames::workbench);
        // Deferred deletions and the image cache settle before the reading.
        QTest::qWait(300);
        if (round == 1 || round == 2 || round == rounds)
            std::printf("after round %d: %.1f MiB\n", round, residentMiB());
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
