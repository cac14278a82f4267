#include "core/auth/auth_store.h"
#include "demo/demo_switches.h"
#include "prescription/template_service.h"
#include "prescription/templates_store.h"
#include "support/demo_context.h"
#include "support/test_context.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace hc;
using test::FakeTransport;

namespace {

const QString templatesPath = QStringLiteral("/prescription/templates");

QJsonObject templateRecord(int id, const QString& title) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
}

QJsonArray templateList(int count, const QString& title, int firstId = 1) {
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(templateRecord(firstId + i, title));
    return list;
}

FakeTransport::Reply pageReply(const QJsonArray& list) {
    return FakeTransport::envelope(
        QJsonObject{{QStringLiteral("list"), list}, {QStringLiteral("total"), 99}});
}

FakeTransport::Reply refusal() {
    return FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("服务异常"));
}

QUrlQuery queryOf(const HttpRequest& request) {
    return QUrlQuery(QUrl(request.url));
}

QString queryText(const HttpRequest& request, const QString& name) {
    return queryOf(request).queryItemValue(name, QUrl::FullyDecoded);
}

QStringList titles(const QList<PrescriptionTemplate>& list) {
    QStringList result;
    for (const PrescriptionTemplate& tpl : list)
        result.append(tpl.title);
    return result;
}

// Pages keyed by list and page number; a page that is not scripted answers empty.
struct PagedService {
    QHash<QString, QList<FakeTransport::Reply>> pages; // "system:2" → replies in turn
    QList<QString> asked;

    FakeTransport::Reply answer(const HttpRequest& request) {
        const QString list = queryText(request, QStringLiteral("is_system")) == u"true"
                                 ? QStringLiteral("system")
                                 : QStringLiteral("personal");
        const QString key = list + u':' + queryText(request, QStringLiteral("page"));
        asked.append(key);
        auto& replies = pages[key];
        if (replies.isEmpty())
            return pageReply({});
        return replies.size() > 1 ? replies.takeFirst() : replies.first();
    }
};

} // namespace

class TestTemplatesStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordsReadTheServiceNames() {
        const auto tpl = PrescriptionTemplate::fromJson(QJsonObject{
            {QStringLiteral("id"), 7},
            {QStringLiteral("is_system"), QStringLiteral("true")},
            {QStringLiteral("items"),
             QJsonArray{QJsonObject{{QStringLiteral("herb_id"), 101},
                                    {QStringLiteral("herb_name"), QStringLiteral("当归")},
                                    {QStringLiteral("quantity"), 9},
                                    {QStringLiteral("dosage"), 9}}}}});
        QCOMPARE(tpl.dosageForm, QStringLiteral("汤剂"));
        QVERIFY(!tpl.isSystem); // only a real true marks a system template
        QCOMPARE(tpl.items.size(), 1);
        QCOMPARE(tpl.items[0].dosage, QStringLiteral("9"));
        QCOMPARE(tpl.items[0].unit, QStringLiteral("g"));
        const QJsonObject body = tpl.toRequestBody();
        QVERIFY(body.value(u"category_id").isNull());
        QCOMPARE(body.value(u"items").toArray()[0].toObject().value(u"herb_name").toString(),
                 QStringLiteral("当归"));
    }

    void filterQuery_data() {
        QTest::addColumn<std::optional<QString>>("keyword");
        QTest::addColumn<std::optional<bool>>("isSystem");
        QTest::addColumn<QString>("expected");
        QTest::newRow("defaults only")
            << std::optional<QString>() << std::optional<bool>() << "page=1&page_size=20";
        QTest::newRow("empty keyword left out")
            << std::optional<QString>(QString()) << std::optional<bool>(false)
            << "page=1&page_size=20&is_system=false";
        QTest::newRow("keyword and system")
            << std::optional<QString>(QStringLiteral("四物")) << std::optional<bool>(true)
            << "page=1&page_size=20&keyword=四物&is_system=true";
    }
    void filterQuery() {
        QFETCH(std::optional<QString>, keyword);
        QFETCH(std::optional<bool>, isSystem);
        QFETCH(QString, expected);
        TemplateFilter filter;
        filter.keyword = keyword;
        filter.isSystem = isSystem;
        QStringList pairs;
        for (const auto& [name, value] : filter.toQuery())
            pairs.append(name + u'=' + value.toString());
        QCOMPARE(pairs.join(u'&'), expected);
    }

    void herbSearchWithoutPharmacyAsksNothing() {
        test::TestContext ctx;
        const auto hits = QCoro::waitFor(
            ctx.app().templateService().searchHerbsForTemplate(QStringLiteral("当归"), 0));
        QVERIFY(hits.isEmpty());
        QVERIFY(ctx.transport().sent().isEmpty());
    }

    void fullPageThenEmptyPageEndsTheList() {
        test::TestContext ctx;
        PagedService service;
        service.pages[QStringLiteral("system:1")] = {
            pageReply(templateList(20, QStringLiteral("方")))};
        ctx.transport().setFallback([&](const HttpRequest& r) { return service.answer(r); });
        TemplatesStore& store = ctx.app().templates();

        QCoro::waitFor(store.loadPrescriptionTemplates());
        QCOMPARE(store.systemPrescription().size(), 20);
        QVERIFY(store.systemHasMore());
        QVERIFY(!store.personalHasMore()); // an empty personal page
        QVERIFY(!store.loadingPrescription());

        QCoro::waitFor(store.loadMoreSystemTemplates());
        QCOMPARE(service.asked.last(), QStringLiteral("system:2"));
        QCOMPARE(store.systemPrescription().size(), 20);
        QVERIFY(!store.systemHasMore());

        QCoro::waitFor(store.loadMoreSystemTemplates()); // nothing more to ask for
        QCOMPARE(service.asked.count(QStringLiteral("system:2")), 1);
    }

    void failedNextPageIsAskedAgain() {
        test::TestContext ctx;
        PagedService service;
        service.pages[QStringLiteral("personal:1")] = {
            pageReply(templateList(20, QStringLiteral("甲")))};
        service.pages[QStringLiteral("personal:2")] = {
            refusal(), pageReply(templateList(5, QStringLiteral("乙"), 21))};
        ctx.transport().setFallback([&](const HttpRequest& r) { return service.answer(r); });
        TemplatesStore& store = ctx.app().templates();
        QCoro::waitFor(store.loadPrescriptionTemplates());

        QCoro::waitFor(store.loadMorePersonalTemplates());
        QCOMPARE(store.personalPrescription().size(), 20); // a failure is not an empty page
        QVERIFY(store.personalHasMore());
        QVERIFY(!store.loadingMorePersonal());
        QCOMPARE(store.personalMoreFailure().value_or(QString()), QStringLiteral("服务异常"));
        QVERIFY(!store.systemMoreFailure());

        QCoro::waitFor(store.loadMorePersonalTemplates());
        QVERIFY(!store.personalMoreFailure());
        QCOMPARE(service.asked.count(QStringLiteral("personal:2")), 2);
        QCOMPARE(store.personalPrescription().size(), 25);
        QCOMPARE(store.personalPrescription().last().title, QStringLiteral("乙"));
        QVERIFY(!store.personalHasMore());
    }

    void onlyTheNewestLoadApplies_data() {
        QTest::addColumn<bool>("loadMoreMeanwhile");
        QTest::newRow("keyword per keystroke") << false;
        QTest::newRow("further page of the old keyword") << true;
    }
    void onlyTheNewestLoadApplies() {
        QFETCH(bool, loadMoreMeanwhile);
        test::TestContext ctx;
        auto gate = std::make_shared<Notifier>();
        bool holdOldKeyword = !loadMoreMeanwhile;
        ctx.transport().setFallback([&](const HttpRequest& r) {
            const QString keyword = queryText(r, QStringLiteral("keyword"));
            const bool system = queryText(r, QStringLiteral("is_system")) == u"true";
            const bool firstPage = queryText(r, QStringLiteral("page")) == u"1";
            FakeTransport::Reply reply = pageReply(
                system ? templateList(firstPage ? 20 : 3, keyword + u"方") : QJsonArray());
            if (keyword == u"四" && holdOldKeyword)
                reply.gate = gate; // the old keyword's replies come late
            return reply;
        });
        TemplatesStore& store = ctx.app().templates();
        if (loadMoreMeanwhile) {
            QCoro::waitFor(store.loadPrescriptionTemplates(QStringLiteral("四")));
            holdOldKeyword = true;
        }
        auto old = loadMoreMeanwhile ? store.loadMoreSystemTemplates()
                                     : store.loadPrescriptionTemplates(QStringLiteral("四"));
        QCoro::waitFor(store.loadPrescriptionTemplates(QStringLiteral("补")));
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(old));

        const QStringList shown = titles(store.systemPrescription());
        QCOMPARE(shown.size(), 20);
        QCOMPARE(shown.count(QStringLiteral("补方")), 20);
        QVERIFY(store.systemHasMore());
        QVERIFY(!store.loadingPrescription());
        QVERIFY(!store.loadingMoreSystem());
    }

    void writesReloadTheirKindWithoutKeyword() {
        test::TestContext ctx;
        ctx.transport().on("POST", QStringLiteral("/template-management/symptoms"),
                           FakeTransport::envelope(QJsonObject()));
        ctx.transport().on("DELETE", QStringLiteral("/template-management/advice/9"), refusal());
        TemplatesStore& store = ctx.app().templates();
        QCoro::waitFor(store.loadSymptomTemplates(QStringLiteral("咳")));
        const int before = static_cast<int>(ctx.transport().sent().size());

        QVERIFY(QCoro::waitFor(
            store.createSymptomTemplate(QStringLiteral("咳嗽"), QStringLiteral("咳嗽痰白"))));
        const HttpRequest* reload =
            ctx.transport().last("GET", QStringLiteral("/template-management/symptoms"));
        QVERIFY(reload);
        QVERIFY(!queryOf(*reload).hasQueryItem(QStringLiteral("keyword")));
        QCOMPARE(ctx.transport().sent().size(), before + 3); // the write, system, personal

        QVERIFY(!QCoro::waitFor(store.deleteMedicalAdviceTemplate(9)));
        QCOMPARE(ctx.transport().count("GET", QStringLiteral("/template-management/advice")), 0);
    }

    void accountChangeEmptiesEverything() {
        test::TestContext ctx;
        ctx.transport().setFallback(
            [](const HttpRequest&) { return pageReply(templateList(20, QStringLiteral("方"))); });
        TemplatesStore& store = ctx.app().templates();
        QCoro::waitFor(store.loadPrescriptionTemplates(QStringLiteral("方")));
        QCoro::waitFor(store.loadSymptomTemplates());
        QCoro::waitFor(store.loadMoreSystemTemplates());
        QCOMPARE(store.systemPrescription().size(), 40);

        ctx.app().auth().runAccountChange();
        QVERIFY(store.systemPrescription().isEmpty());
        QVERIFY(store.personalPrescription().isEmpty());
        QVERIFY(store.systemSymptom().isEmpty());
        QVERIFY(store.systemHasMore() && store.personalHasMore());

        // The next doctor's further page starts from page 1 without the old keyword.
        QCoro::waitFor(store.loadMoreSystemTemplates());
        const HttpRequest* next = ctx.transport().last("GET", templatesPath);
        QCOMPARE(queryText(*next, QStringLiteral("page")), QStringLiteral("1"));
        QVERIFY(!queryOf(*next).hasQueryItem(QStringLiteral("keyword")));
    }

    void demoServesTheSampleTemplates() {
        test::DemoContext demo;
        TemplatesStore& store = demo.app().templates();
        QCoro::waitFor(store.loadPrescriptionTemplates());
        QCOMPARE(store.systemPrescription().size(), 2);
        QCOMPARE(store.personalPrescription().size(), 1);
        QVERIFY(!store.systemHasMore());
        const auto detail =
            QCoro::waitFor(demo.app().templateService().getPrescriptionTemplateDetail(2));
        QVERIFY(detail);
        QCOMPARE(detail->items.size(), 4);
        QCOMPARE(QCoro::waitFor(demo.app().templateService().getCategories()).size(), 3);

        demo.preferences().set(demo::switchKeys::empty, QStringLiteral("1"));
        QCoro::waitFor(store.loadPrescriptionTemplates());
        QCoro::waitFor(store.loadMedicalAdviceTemplates());
        QVERIFY(store.systemPrescription().isEmpty());
        QVERIFY(store.personalAdvice().isEmpty());
        QVERIFY(!store.systemHasMore());
    }
};

QTEST_GUILESS_MAIN(TestTemplatesStore)
#include "tst_templates_store.moc"
