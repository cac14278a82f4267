// Verification of a 200 MiB signed installer beside a plain read of the same file in the same
// run: the ratio shows what the checks cost over the disk and page cache themselves.

#include "core/build_settings.h"
#include "shell/updater/guarded_file.h"
#include "shell/updater/installer_checks.h"
#include "shell/updater/installer_fixture.h" // from tests/: the fixture writer
#include "shell/updater/nsis_check.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>

namespace {

constexpr qint64 installerSize = 200ll * 1024 * 1024;

// Written once per run; every benchmark reads the same file.
const QString& installerFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("setup.exe"));
        hc::fixture::InstallerShape shape;
        shape.size = installerSize;
        // Signed with the test key that benchmark builds (demo or development) pin.
        const QByteArray content =
            hc::fixture::signedWith(hc::fixture::installer(shape),
                                    QStringLiteral(HC_TEST_FIXTURES_DIR "/test-signing/publisher"));
        QFile out(file);
        if (content.isEmpty() || !out.open(QIODevice::WriteOnly) ||
            out.write(content) != content.size())
            qFatal("cannot write the benchmark installer");
        return file;
    }();
    return path;
}

void plainRead(benchmark::State& state) {
    std::array<char, 32768> buffer{};
    for (auto _ : state) {
        hc::GuardedFile file;
        if (!file.open(installerFile()).isEmpty())
            state.SkipWithError("open failed");
        qint64 offset = 0;
        for (qint64 got; (got = file.readAt(offset, buffer.data(), buffer.size())) > 0;)
            offset += got;
        benchmark::DoNotOptimize(offset);
    }
    state.SetBytesProcessed(state.iterations() * installerSize);
}

void nsisIntegrity(benchmark::State& state) {
    for (auto _ : state) {
        hc::GuardedFile file;
        if (!file.open(installerFile()).isEmpty() || !hc::nsisIntegrityHolds(file))
            state.SkipWithError("check failed");
    }
    state.SetBytesProcessed(state.iterations() * installerSize);
}

void publisherSignature(benchmark::State& state) {
    const QList<QByteArray>& pins = hc::BuildSettings::current().installerSigningKeys;
    for (auto _ : state) {
        hc::GuardedFile file;
        if (!file.open(installerFile()).isEmpty() || !hc::verifyInstallerSignature(file, pins))
            state.SkipWithError("signature check failed");
    }
    state.SetBytesProcessed(state.iterations() * installerSize);
}

void fullVerification(benchmark::State& state) {
    for (auto _ : state) {
        hc::GuardedFile guard;
        if (!hc::verifyInstallerFile(installerFile(), QStringLiteral("8.1.24"), guard))
            state.SkipWithError("verification failed");
    }
    state.SetBytesProcessed(state.iterations() * installerSize);
}

} // namespace

BENCHMARK(plainRead)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(nsisIntegrity)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(publisherSignature)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(fullVerification)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv) {
    installerFile(); // written before any timing starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
