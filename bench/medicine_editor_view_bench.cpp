// The medicine editor on a 10 000-herb catalogue: typing a keyword and switching the pharmacy of
// a 20-herb list. Each figure is the longest time the GUI thread was busy with one event beside
// the total busy time of the run, measured at the application's event dispatch. The service's own
// work (finding the hits) is done before the run, as it happens elsewhere in the product.
#include "app/app_context.h"
#include "core/clock.h"
#include "core/feedback.h"
#include "core/preference_store.h"
#include "core/secret_store.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "prescription/draft_store.h"
#include "prescription/medicine_editor.h"
#include "prescription/views/medicine_editor_view.h"
#include "prescription/views/medicine_search_card.h"
#include "shell/commands/shell_commands.h"
#include "ui/search_field.h"
#include "ui/view_context.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

constexpr int catalogueSize = 10000;
constexpr int listSize = 20;
constexpr int pageSize = 20;

// Times every event the application dispatches from its loop; nested dispatches count in the
// outer one.
class MeteredApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!metering || depth > 0)
            return dispatch(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool handled = dispatch(receiver, event);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        longestMs = std::max(longestMs, ms);
        totalMs += ms;
        return handled;
    }
    void start() {
        metering = true;
        longestMs = totalMs = 0;
    }
    void stop() { metering = false; }

    bool metering = false;
    double longestMs = 0;
    double totalMs = 0;

private:
    bool dispatch(QObject* receiver, QEvent* event) {
        ++depth;
        const bool handled = QApplication::notify(receiver, event);
        --depth;
        return handled;
    }
    int depth = 0;
};

MeteredApplication& app() {
    return *static_cast<MeteredApplication*>(QCoreApplication::instance());
}

QString herbName(int i) {
    static const QStringList stems{QStringLiteral("黄芪"), QStringLiteral("白术"),
                                   QStringLiteral("当归"), QStringLiteral("川芎"),
                                   QStringLiteral("茯苓"), QStringLiteral("甘草")};
    return stems[i % stems.size()] + QString::number(i);
}

QJsonObject herbAt(int i, qint64 pharmacy) {
    return {{QStringLiteral("id"), pharmacy * 100000 + i},
            {QStringLiteral("name"), herbName(i)},
            {QStringLiteral("description"), QStringLiteral("补气升阳，益卫固表")},
            {QStringLiteral("category"), QStringLiteral("补虚药")},
            {QStringLiteral("unit"), QStringLiteral("g")},
            {QStringLiteral("price"), 0.35 + (i % 50) / 100.0},
            {QStringLiteral("pharmacy_id"), pharmacy}};
}

QByteArray envelope(const QJsonValue& data) {
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 200},
                                     {QStringLiteral("message"), QStringLiteral("ok")},
                                     {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

// The service: answers found beforehand, each as an event of its own.
class CatalogueTransport final : public hc::Transport {
public:
    CatalogueTransport() {
        m_fixed.insert(QStringLiteral("/prescription/pharmacies"),
                       envelope(QJsonArray{
                           QJsonObject{{QStringLiteral("id"), 1},
                                       {QStringLiteral("name"), QStringLiteral("松岭原煎药中心")},
                                       {QStringLiteral("is_default"), true}},
                           QJsonObject{{QStringLiteral("id"), 2},
                                       {QStringLiteral("name"), QStringLiteral("禾川中药房")}}}));
        m_fixed.insert(QStringLiteral("/auth/price-multiplier"),
                       envelope(QJsonObject{{QStringLiteral("price_multiplier"), 1.2}}));
        m_fixed.insert(QStringLiteral("/prescription/calculate"),
                       envelope(QJsonObject{{QStringLiteral("total_amount"), 120},
                                            {QStringLiteral("medicine_total"), 100}}));
    }

    // What the service would find for the keyword, over the whole catalogue.
    void prepare(const QString& keyword, qint64 pharmacy, bool exact) {
        QJsonArray hits;
        int total = 0;
        for (int i = 0; i < catalogueSize; ++i) {
            const QString name = herbName(i);
            if (exact ? name != keyword : !name.contains(keyword))
                continue;
            ++total;
            if (hits.size() < (exact ? 2 : pageSize))
                hits.append(herbAt(i, pharmacy));
        }
        m_searches.insert(key(keyword, pharmacy, exact),
                          envelope(QJsonObject{{QStringLiteral("list"), hits},
                                               {QStringLiteral("total"), total}}));
    }

    QCoro::Task<hc::TransportOutcome> send(hc::HttpRequest request) override {
        const QUrl url(request.url);
        QString path = url.path();
        path.remove(QStringLiteral("/api/v1"));
        QByteArray body = m_fixed.value(path);
        if (path == u"/prescription/medicines/search") {
            const QUrlQuery query(url.query());
            body = m_searches.value(
                key(query.queryItemValue(QStringLiteral("keyword"), QUrl::FullyDecoded),
                    query.queryItemValue(QStringLiteral("pharmacy_id")).toLongLong(),
                    query.queryItemValue(QStringLiteral("exact_name")) == u"true"),
                envelope(QJsonObject{{QStringLiteral("list"), QJsonArray()}}));
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (body.isEmpty())
            co_return hc::TransportOutcome::replied({404, QByteArray(), QByteArray()});
        co_return hc::TransportOutcome::replied({200, body, QByteArrayLiteral("application/json")});
    }

private:
    static QString key(const QString& keyword, qint64 pharmacy, bool exact) {
        return QStringLiteral("%1|%2|%3").arg(keyword).arg(pharmacy).arg(exact);
    }
    QHash<QString, QByteArray> m_fixed;
    QHash<QString, QByteArray> m_searches;
};

// The editor page in a window, over a draft whose pharmacies are known.
struct Page {
    QTemporaryDir dir;
    hc::ManualClock clock;
    CatalogueTransport* transport = nullptr;
    std::unique_ptr<hc::AppContext> context;
    hc::Router router;
    hc::Feedback feedback;
    hc::ShellCommands commands;
    std::unique_ptr<hc::ViewContext> view;
    QWidget window;
    hc::MedicineEditorView* page = nullptr;

    explicit Page(const QList<hc::MedicineItem>& lines = {}) {
        auto owned = std::make_unique<CatalogueTransport>();
        transport = owned.get();
        hc::AppContext::Parts parts;
        parts.settings = hc::BuildSettings::resolve(QStringLiteral("production"),
                                                    QStringLiteral("https://api.service.test"),
                                                    QString(), QStringLiteral("true"));
        parts.preferenceFile =
            hc::PreferenceStore::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        parts.secrets = std::make_unique<hc::MemorySecretStore>();
        parts.transport = std::move(owned);
        parts.clock = &clock;
        context = std::make_unique<hc::AppContext>(std::move(parts));
        view = std::make_unique<hc::ViewContext>(
            hc::ViewContext{*context, router, feedback, commands});
        hc::DraftStore& draft = context->prescription();
        QCoro::waitFor(draft.loadPharmacies());
        for (const hc::MedicineItem& line : lines)
            draft.addMedicine(line, false);
        router.setLoginSource([] { return true; });
        router.markInitialized();
        router.push(hc::routeNames::medicineEditor);
        window.resize(1280, 820);
        page = new hc::MedicineEditorView(*view, router.current(), &window);
        page->resize(window.size());
        window.show();
        settle([] { return false; }, 50);
    }
    ~Page() { delete page; }

    // Runs the loop until the condition holds (or the limit passes).
    static void settle(const std::function<bool()>& done, int limitMs = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

const QStringList keystrokes{QStringLiteral("当"), QStringLiteral("归"), QStringLiteral("1"),
                             QStringLiteral("2")};

void searchAsYouType(benchmark::State& state) {
    Page page;
    QString typed;
    for (const QString& key : keystrokes) {
        typed += key;
        page.transport->prepare(typed, 1, false);
    }
    hc::SearchField* field = page.page->searchCard()->field();
    const hc::MedicineEditor& editor = page.page->editor();
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        field->clear();
        Page::settle([&] { return !editor.awaitingSearch() && !editor.searching(); });
        app().start();
        for (const QString& key : keystrokes) {
            // A keystroke arrives as an event of its own, a few milliseconds after the last.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QCoreApplication::postEvent(field, press.clone());
            QCoreApplication::processEvents();
        }
        Page::settle([&] { return !editor.awaitingSearch() && !editor.searching(); });
        app().stop();
        if (editor.results().isEmpty())
            state.SkipWithError("the search found nothing");
        longest = std::max(longest, app().longestMs);
        total += app().totalMs;
        state.SetIterationTime(app().totalMs / 1000);
    }
    state.counters["longest_busy_ms"] = longest;
    state.counters["total_busy_ms_per_run"] = total / static_cast<double>(state.iterations());
}

void pharmacySwitch(benchmark::State& state) {
    QList<hc::MedicineItem> lines;
    for (int i = 0; i < listSize; ++i) {
        const int index = i * 37;
        hc::MedicineItem line;
        line.id = 100000 + index;
        line.name = herbName(index);
        line.price = 0.5;
        line.dosage = 6 + i % 10;
        line.pharmacyId = 1;
        lines.append(line);
    }
    Page page(lines);
    for (const hc::MedicineItem& line : lines)
        for (const qint64 pharmacy : {1, 2})
            page.transport->prepare(line.name, pharmacy, true);
    hc::MedicineEditor& editor = page.page->editor();
    qint64 target = 2;
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        app().start();
        editor.switchPharmacy(target);
        Page::settle([&] { return !editor.switching(); });
        app().stop();
        if (editor.lines().size() != listSize ||
            page.context->prescription().state().selectedPharmacy->id != target)
            state.SkipWithError("the switch did not complete");
        longest = std::max(longest, app().longestMs);
        total += app().totalMs;
        state.SetIterationTime(app().totalMs / 1000);
        target = target == 2 ? 1 : 2;
    }
    state.counters["longest_busy_ms"] = longest;
    state.counters["total_busy_ms_per_run"] = total / static_cast<double>(state.iterations());
}

BENCHMARK(searchAsYouType)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(pharmacySwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MeteredApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
