// Start to first painted window: the workstation beside a minimal Qt Widgets program showing one
// label, launched alternately in the same run. Each program prints the monotonic clock when its
// first window has been drawn (HC_FIRST_PAINT_PROBE); the launcher reads the clock just before it
// starts the process. Run under the display to be measured (an X server, or offscreen).
//
//   bench_startup [runs]        default 15 runs of each
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

std::optional<double> firstPaintMs(const QString& program, const QString& home,
                                   const QStringList& arguments = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HC_FIRST_PAINT_PROBE"), QStringLiteral("1"));
    // A home of its own: no preferences or sign-in of the person running the benchmark.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + u"/.config");
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + u"/.local/share");
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + u"/.cache");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now().time_since_epoch();
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    const QByteArray out = process.readAllStandardOutput();
    const qsizetype at = out.indexOf("first-paint ");
    if (at < 0)
        return std::nullopt;
    const long long painted = out.mid(at + 12).trimmed().split('\n').first().toLongLong();
    const long long started = std::chrono::nanoseconds(start).count();
    return (painted - started) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString workstation = QStringLiteral(HC_WORKSTATION_PROGRAM);
    const QString minimal = QStringLiteral(HC_MINIMAL_PROGRAM);
    QTemporaryDir home;

    // The minimal window at the workstation's start size (1280 x 880): what is left of the
    // difference beside it is start-up work, not pixels.
    const QStringList workstationSize{QStringLiteral("1280x880")};
    struct Program {
        QString path;
        QStringList arguments;
        std::vector<double> ms;
    };
    std::vector<Program> programs{
        {minimal, {}, {}}, {workstation, {}, {}}, {minimal, workstationSize, {}}};
    // One warm-up run of each fills the file cache; it is not counted.
    for (const Program& p : programs)
        firstPaintMs(p.path, home.path(), p.arguments);
    // The order turns every round: a program's start depends on what the display server was
    // last asked to draw, so none may always follow the same one.
    for (int i = 0; i < runs; ++i) {
        for (size_t k = 0; k < programs.size(); ++k) {
            Program& p = programs[(i + k) % programs.size()];
            const auto ms = firstPaintMs(p.path, home.path(), p.arguments);
            if (!ms) {
                std::fprintf(stderr, "a program did not report its first paint\n");
                return 1;
            }
            p.ms.push_back(*ms);
        }
    }
    const double floorMs = median(programs[0].ms);
    const double productMs = median(programs[1].ms);
    const double sameSizeFloorMs = median(programs[2].ms);
    std::printf(
        "start to first painted window, median of %d runs (platform %s)\n", runs,
        qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")).toUtf8().constData());
    std::printf("  minimal Qt window (480 x 240)   %8.1f ms\n", floorMs);
    std::printf("  minimal Qt window (1280 x 880)  %8.1f ms\n", sameSizeFloorMs);
    std::printf("  workstation (1280 x 880)        %8.1f ms\n", productMs);
    std::printf("  ratio to the 480 x 240 window   %8.2f x\n", productMs / floorMs);
    std::printf("  ratio to the same-size window   %8.2f x\n", productMs / sameSizeFloorMs);
    return 0;
}
