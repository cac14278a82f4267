// The longest stall of the GUI thread while a page of records arrives and fills the table:
// reading the reply, converting the rows, resetting the model and painting the visible part.
// Painting is forced by drawing the table into a picture, as the window would on the next frame.
// The floor beside it is one such drawing of the same table with the rows already in place.
#include "clinic/record_list_item.h"
#include "clinic/views/records_table.h"
#include "clinic/views/records_table_model.h"
#include "core/clock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

QByteArray replyText(int rows) {
    QJsonArray items;
    for (int i = 0; i < rows; ++i)
        items.append(QJsonObject{
            {QStringLiteral("id"), 5000 + i},
            {QStringLiteral("prescription_no"), QStringLiteral("RX20260101%1").arg(5000 + i)},
            {QStringLiteral("patient_name"), QStringLiteral("患者%1").arg(i)},
            {QStringLiteral("patient_gender"),
             i % 2 ? QStringLiteral("male") : QStringLiteral("女")},
            {QStringLiteral("patient_age"), 20 + i % 60},
            {QStringLiteral("syndrome"), QStringLiteral("气血两虚证")},
            {QStringLiteral("status"), 1 + i % 9},
            {QStringLiteral("amount"), 88.5 + i},
            {QStringLiteral("create_time"), QStringLiteral("2026-01-01 10:00:00")},
            {QStringLiteral("current_process_status"), QStringLiteral("制作中(接方)")}});
    return QJsonDocument(
               QJsonObject{{QStringLiteral("code"), 200},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("items"), items},
                                                                {QStringLiteral("total"), rows}}}})
        .toJson(QJsonDocument::Compact);
}

struct Table {
    hc::RecordsTableModel model;
    hc::RecordsTable view{&model};
    Table() {
        view.resize(1200, 720);
        view.show();
    }
};

void fill(benchmark::State& state) {
    const QByteArray reply = replyText(static_cast<int>(state.range(0)));
    const hc::ManualClock clock;
    Table table;
    double longestMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QJsonArray items = QJsonDocument::fromJson(reply)
                                     .object()
                                     .value(QStringLiteral("data"))
                                     .toObject()
                                     .value(QStringLiteral("items"))
                                     .toArray();
        QList<hc::RecordListItem> records;
        records.reserve(items.size());
        for (const QJsonValue& item : items)
            records.append(hc::RecordListItem::fromJson(item, clock));
        table.model.setRecords(records);
        benchmark::DoNotOptimize(table.view.grab());
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        longestMs = std::max(longestMs, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["longest_stall_ms"] = longestMs;
}

void repaintFloor(benchmark::State& state) {
    const QByteArray reply = replyText(static_cast<int>(state.range(0)));
    const hc::ManualClock clock;
    Table table;
    QList<hc::RecordListItem> records;
    for (const QJsonValue& item : QJsonDocument::fromJson(reply)
                                      .object()
                                      .value(QStringLiteral("data"))
                                      .toObject()
                                      .value(QStringLiteral("items"))
                                      .toArray())
        records.append(hc::RecordListItem::fromJson(item, clock));
    table.model.setRecords(records);
    double longestMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(table.view.grab());
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        longestMs = std::max(longestMs, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["longest_stall_ms"] = longestMs;
}

BENCHMARK(fill)->Arg(10)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(repaintFloor)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
