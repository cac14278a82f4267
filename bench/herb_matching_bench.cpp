// Matching one herb against a large pharmacy catalogue, beside a plain scan of the same list.
#include "prescription/herb_matching.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

namespace {

constexpr int catalogueSize = 10000;

// Names with remarks, blanks and full-width brackets, as catalogues carry them.
QList<hc::MedicineItem> makeCatalogue() {
    static const QStringList stems{QStringLiteral("黄芪"), QStringLiteral("白术"),
                                   QStringLiteral("当归"), QStringLiteral("川芎"),
                                   QStringLiteral("茯苓"), QStringLiteral("甘草")};
    static const QStringList remarks{QString(), QStringLiteral("（炒）"), QStringLiteral("(蜜炙)"),
                                     QStringLiteral(" 片")};
    QList<hc::MedicineItem> catalogue;
    catalogue.reserve(catalogueSize);
    for (int i = 0; i < catalogueSize; ++i) {
        hc::MedicineItem item;
        item.id = i + 1;
        item.name = stems[i % stems.size()] + QString::number(i) + remarks[i % remarks.size()];
        catalogue.append(item);
    }
    return catalogue;
}

const QList<hc::MedicineItem>& catalogue() {
    static const QList<hc::MedicineItem> items = makeCatalogue();
    return items;
}

// The entry sits at the end, so both scans walk the whole list.
const QString wanted = QStringLiteral("甘草9999（蜜炙）");
const QString wantedExact = catalogue().last().name;

void uniqueMatch(benchmark::State& state) {
    for (auto _ : state) {
        const QString key = hc::herbNameKey(wanted);
        benchmark::DoNotOptimize(key);
        auto match = hc::findUniqueHerbMatch(wanted, catalogue());
        benchmark::DoNotOptimize(match);
    }
    state.SetItemsProcessed(state.iterations());
}

void plainScan(benchmark::State& state) {
    for (auto _ : state) {
        const hc::MedicineItem* found = nullptr;
        for (const hc::MedicineItem& item : catalogue())
            if (item.name == wantedExact)
                found = &item;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(plainScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(uniqueMatch)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
