// The safety check of a 30-line prescription, beside computing the name keys of the same lines
// (the least any check by name must do).
#include "prescription/herb_matching.h"
#include "prescription/herb_safety.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

namespace {

// Thirty lines as a doctor writes them: remarks, a pair, a toxic herb above its range, and herbs
// the table does not know.
QList<hc::MedicineItem> prescription() {
    static const QStringList names{
        QStringLiteral("黄芪"),   QStringLiteral("党参"),       QStringLiteral("白术（炒）"),
        QStringLiteral("茯苓"),   QStringLiteral("甘草"),       QStringLiteral("当归"),
        QStringLiteral("川芎"),   QStringLiteral("白芍(酒炙)"), QStringLiteral("熟地黄"),
        QStringLiteral("陈皮"),   QStringLiteral("法半夏"),     QStringLiteral("柴胡"),
        QStringLiteral("黄芩"),   QStringLiteral("桂枝"),       QStringLiteral("生姜"),
        QStringLiteral("大枣"),   QStringLiteral("山药"),       QStringLiteral("枸杞子"),
        QStringLiteral("丹参"),   QStringLiteral("麦冬"),       QStringLiteral("细辛"),
        QStringLiteral("制川乌"), QStringLiteral("桃仁"),       QStringLiteral("红花"),
        QStringLiteral("牛膝"),   QStringLiteral("杜仲"),       QStringLiteral("续断"),
        QStringLiteral("酸枣仁"), QStringLiteral("远志"),       QStringLiteral("石菖蒲")};
    QList<hc::MedicineItem> lines;
    for (const QString& name : names) {
        hc::MedicineItem item;
        item.id = lines.size() + 1;
        item.name = name;
        item.dosage = name == u"细辛" ? 5 : 10;
        lines.append(item);
    }
    return lines;
}

const QList<hc::MedicineItem> lines = prescription();

std::optional<hc::PatientInfo> femalePatient() {
    hc::PatientInfo patient;
    patient.gender = QStringLiteral("女");
    return patient;
}

void safetyCheck(benchmark::State& state) {
    const hc::HerbSafetyTable& table = hc::HerbSafetyTable::shipped(); // loaded once, as in use
    const auto patient = femalePatient();
    for (auto _ : state) {
        auto findings = table.check(lines, patient);
        benchmark::DoNotOptimize(findings);
    }
    state.SetItemsProcessed(state.iterations());
}

void nameKeysOnly(benchmark::State& state) {
    for (auto _ : state) {
        for (const hc::MedicineItem& item : lines) {
            const QString key = hc::herbNameKey(item.name);
            benchmark::DoNotOptimize(key);
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(nameKeysOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(safetyCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
