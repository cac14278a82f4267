#include "prescription/draft_fixture.h"
#include "prescription/template_editing.h"
#include "prescription/template_picker_model.h"
#include "prescription/template_service.h"
#include "support/demo_context.h"
#include "support/test_context.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace hc;
using test::FakeTransport;

namespace {

const QString templatesPath = QStringLiteral("/prescription/templates");

QString queryText(const HttpRequest& request, const QString& name) {
    return QUrlQuery(QUrl(request.url)).queryItemValue(name, QUrl::FullyDecoded);
}

FakeTransport::Reply page(const QStringList& titles, int total) {
    QJsonArray list;
    int id = 1;
    for (const QString& title : titles)
        list.append(QJsonObject{{QStringLiteral("id"), id++}, {QStringLiteral("title"), title}});
    return FakeTransport::envelope(
        QJsonObject{{QStringLiteral("list"), list}, {QStringLiteral("total"), total}});
}

QStringList titles(const QList<PrescriptionTemplate>& list) {
    QStringList result;
    for (const PrescriptionTemplate& tpl : list)
        result.append(tpl.title);
    return result;
}

TemplateItem item(const QString& name, double quantity, const QString& dosage) {
    TemplateItem entry;
    entry.herb_name = name;
    entry.quantity = quantity;
    entry.dosage = dosage;
    return entry;
}

// The picker on scripted pages: each request waits for its own gate, so replies can be let
// through in any order.
struct GatedPages {
    test::TestContext ctx;
    QList<std::shared_ptr<Notifier>> gates;
    QStringList answers; // the first title of each answered page, in asking order

    GatedPages() {
        ctx.transport().setFallback([this](const HttpRequest& request) {
            auto gate = std::make_shared<Notifier>();
            gates.append(gate);
            const QString label = queryText(request, QStringLiteral("is_system")) + u'/' +
                                  queryText(request, QStringLiteral("category_id")) + u'/' +
                                  queryText(request, QStringLiteral("keyword"));
            return test::held(page({label}, 1), gate);
        });
        ctx.transport().on("GET", QStringLiteral("/template-management/categories"),
                           FakeTransport::envelope(QJsonArray()));
    }
    // Replies still held run to their end before the context goes.
    ~GatedPages() {
        for (const auto& gate : gates)
            Q_EMIT gate->fired();
        test::drain();
    }
    void release(int index) {
        Q_EMIT gates.at(index)->fired();
        test::drain();
    }
};

} // namespace

class TestTemplateEditing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dosageKeepsItsLeadingNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("number") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("decimal") << QStringLiteral("12.5") << QStringLiteral("12.5");
        QTest::newRow("unit after") << QStringLiteral("9g") << QStringLiteral("9");
        QTest::newRow("second point") << QStringLiteral("1.2.3") << QStringLiteral("1.2");
        QTest::newRow("letters first") << QStringLiteral("abc") << QString();
        QTest::newRow("point first") << QStringLiteral(".5") << QStringLiteral(".5");
    }
    void dosageKeepsItsLeadingNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(leadingDosageText(typed), kept);
    }

    void formIsCheckedInOrder() {
        TemplateForm form{QStringLiteral(" "), QString(), QString(), {}};
        TemplateFormProblems problems = checkTemplateForm(form);
        QCOMPARE(problems.name.value_or(QString()), QStringLiteral("请输入模板名称"));
        QCOMPARE(problems.description.value_or(QString()), QStringLiteral("请输入模板描述"));
        QVERIFY(!problems.warning);
        form = {QStringLiteral("四君子汤"), QStringLiteral("益气健脾"), QString(), {}};
        QCOMPARE(checkTemplateForm(form).warning.value_or(QString()), QStringLiteral("请选择剂型"));
        form.dosageFormCode = QStringLiteral("decoction");
        QCOMPARE(checkTemplateForm(form).warning.value_or(QString()),
                 QStringLiteral("请至少添加一味药材"));
        form.items = {item(QStringLiteral("党参"), 0, QStringLiteral("10.00"))};
        QVERIFY(!checkTemplateForm(form).any());
    }

    // A template is applied by quantity: a herb whose dosage does not read as an amount above
    // zero is named and the save refused, whether it was just added or saved before.
    void herbWithoutDosageIsRefused_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("dosage");
        QTest::newRow("added, cleared") << 0.0 << QString();
        QTest::newRow("added, point") << 0.0 << QStringLiteral(".");
        QTest::newRow("added, zero") << 0.0 << QStringLiteral("0");
        QTest::newRow("added, zero decimals") << 0.0 << QStringLiteral("0.00");
        QTest::newRow("saved before, blank") << 6.0 << QStringLiteral(" ");
    }
    void herbWithoutDosageIsRefused() {
        QFETCH(double, quantity);
        QFETCH(QString, dosage);
        TemplateForm form{QStringLiteral("四君子汤"),
                          QStringLiteral("益气健脾"),
                          QStringLiteral("decoction"),
                          {item(QStringLiteral("党参"), 9, QStringLiteral("9")),
                           item(QStringLiteral("甘草"), quantity, dosage)}};
        TemplateFormProblems problems = checkTemplateForm(form);
        QCOMPARE(problems.warning.value_or(QString()), QStringLiteral("请填写「甘草」的用量"));
        QCOMPARE(problems.herbRow, std::optional<qsizetype>(1));
        form.items.prepend(item(QStringLiteral("白术"), 0, QString()));
        problems = checkTemplateForm(form);
        QCOMPARE(problems.warning.value_or(QString()),
                 QStringLiteral("请填写「白术、甘草」的用量"));
        QCOMPARE(problems.herbRow, std::optional<qsizetype>(0));
    }

    void savedTemplateCarriesQuantitiesAndKeepsItsLinks() {
        PrescriptionTemplate original;
        original.id = 8;
        original.categoryId = 3;
        original.adviceTemplateId = 21;
        original.symptomTemplateId = 22;
        const TemplateForm form{QStringLiteral(" 四君子汤 "),
                                QStringLiteral(" 益气健脾 "),
                                QStringLiteral("decoction"),
                                {item(QStringLiteral("党参"), 9, QStringLiteral("15")),
                                 item(QStringLiteral("白术"), 0, QStringLiteral("10.00")),
                                 item(QStringLiteral("甘草"), 6, QString())}};
        const PrescriptionTemplate edited = templateToSave(form, original);
        QCOMPARE(edited.title, QStringLiteral("四君子汤"));
        QCOMPARE(edited.name, QStringLiteral("四君子汤"));
        QCOMPARE(edited.description, QStringLiteral("益气健脾"));
        QCOMPARE(edited.dosageForm, QStringLiteral("decoction"));
        QCOMPARE(edited.items.at(0).quantity, 15.0);
        QCOMPARE(edited.items.at(1).quantity, 10.0);
        QCOMPARE(edited.items.at(2).quantity, 6.0); // nothing to read: as it was
        QCOMPARE(edited.categoryId, std::optional<qint64>(3));
        QCOMPARE(edited.adviceTemplateId, std::optional<qint64>(21));
        QCOMPARE(edited.symptomTemplateId, std::optional<qint64>(22));
        const QJsonObject body = edited.toRequestBody();
        QCOMPARE(body.value(u"category_id").toInt(), 3);
        QCOMPARE(body.value(u"advice_template_id").toInt(), 21);

        const PrescriptionTemplate created = templateToSave(form, std::nullopt);
        QCOMPARE(created.categoryId, std::optional<qint64>(1));
        QVERIFY(!created.adviceTemplateId);
    }

    void newItemStartsWithoutDosage() {
        const TemplateItem added = newTemplateItem(
            {105, QStringLiteral("当归"), QStringLiteral("g"), QStringLiteral("饮片")});
        QCOMPARE(added.herb_id, 105);
        QCOMPARE(added.quantity, 0.0);
        QVERIFY(added.dosage.isEmpty());
        QVERIFY(!hasTemplateDosage(added)); // saving names it until the doctor writes a dose
        QCOMPARE(added.unit, QStringLiteral("g"));
        QCOMPARE(added.sort_order, 0);
        // A herb sold by the piece keeps its unit: applying converts from it.
        QCOMPARE(newTemplateItem({120, QStringLiteral("大枣"), QStringLiteral("枚"), {}}).unit,
                 QStringLiteral("枚"));
    }

    // A herb added in the dialog and a herb with a decoction note arrive in the draft as saved:
    // in the catalogue's unit, with the note.
    void appliedTemplateKeepsUnitsAndNotes() {
        test::DraftFixture f;
        f.initialize();
        f.priceEverything();
        f.transport().setFallback([](const HttpRequest& request) {
            const QString name = queryText(request, QStringLiteral("keyword"));
            const bool jujube = name == u"大枣";
            return FakeTransport::envelope(QJsonArray{QJsonObject{
                {QStringLiteral("id"), jujube ? 120 : 121},
                {QStringLiteral("name"), name},
                {QStringLiteral("unit"), jujube ? QStringLiteral("枚") : QStringLiteral("g")},
                {QStringLiteral("price"), 0.2},
                {QStringLiteral("pharmacy_id"), 1}}});
        });
        TemplateItem jujube =
            newTemplateItem({120, QStringLiteral("大枣"), QStringLiteral("枚"), {}});
        jujube.dosage = QStringLiteral("5");
        TemplateItem mint = item(QStringLiteral("薄荷"), 6, QStringLiteral("6"));
        mint.herb_id = 121;
        mint.note = QStringLiteral("后下");
        const TemplateForm form{
            QStringLiteral("方"), QStringLiteral("述"), QStringLiteral("汤剂"), {jujube, mint}};
        const Status applied =
            test::waitForValue(applyTemplateToDraft(f.store, templateToSave(form, std::nullopt)));
        QVERIFY2(applied.isOk(), qPrintable(applied.error()));
        const QList<MedicineItem>& lines = f.store.state().selectedMedicines;
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).dosage, 5.0);
        QCOMPARE(lines.at(0).unit, QStringLiteral("枚"));
        QVERIFY(!lines.at(0).note);
        QCOMPARE(lines.at(1).note.value_or(QString()), QStringLiteral("后下"));
    }

    void dosageFormShowsTheOptionName() {
        const QList<DosageFormOption> options{
            {1, QStringLiteral("汤剂"), QStringLiteral("decoction"), {}, 0},
            {2, QStringLiteral("膏方"), QStringLiteral("paste"), {}, 0}};
        QCOMPARE(dosageFormLabel(options, QStringLiteral("paste")), QStringLiteral("膏方"));
        QCOMPARE(dosageFormLabel(options, QStringLiteral("汤剂")), QStringLiteral("汤剂"));
        QCOMPARE(dosageFormLabel(options, QStringLiteral("丸剂")), QStringLiteral("丸剂"));
    }

    // A service that names its forms by the catalogue's keys: the picker and the label show the
    // catalogue's names; a key the catalogue does not know is shown as sent.
    void dosageFormKeyIsNeverShown_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("decoction") << "decoction"
                                   << "汤剂";
        QTest::newRow("pill") << "pill-water"
                              << "制丸(水泛丸)";
        QTest::newRow("unknown key") << "granules"
                                     << "granules";
    }
    void dosageFormKeyIsNeverShown() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QList<DosageFormOption> options{{1, name, QString(), QStringLiteral("说明"), 0}};
        QCOMPARE(dosageFormTitle(options.first()), shown);
        QCOMPARE(dosageFormLabel(options, name), shown);
        QCOMPARE(dosageFormLabel({}, name), shown);
    }

    void herbSearchWaitsAndKeepsOnlyTheLatest() {
        test::DemoContext demo;
        TemplateHerbSearch search(demo.app().templateService(), demo.app().prescriptionService());
        search.setDelayMs(20);
        search.start();
        QTRY_VERIFY(search.pharmacyId() > 0);
        QCOMPARE(search.emptyText(), QStringLiteral("请输入药材名称搜索"));
        search.setText(QStringLiteral("黄"));
        search.setText(QStringLiteral("黄芪"));
        QTRY_VERIFY(!search.results().isEmpty());
        QCOMPARE(search.results().size(), 1);
        QCOMPARE(search.results().first().name, QStringLiteral("黄芪"));
        search.setText(QStringLiteral(" "));
        QVERIFY(search.results().isEmpty()); // at once
        search.setText(QStringLiteral("不存在的药"));
        QTRY_VERIFY(!search.searching());
        QTest::qWait(60);
        QCOMPARE(search.emptyText(), QStringLiteral("未找到相关药材"));
        QVERIFY(search.results().isEmpty());
    }

    void onlyTheNewestChoiceFillsThePicker() {
        GatedPages pages;
        TemplatePickerModel picker(pages.ctx.app().templateService());
        picker.open();                             // 0: system
        picker.setCategory(2);                     // 1: system, department 2
        picker.applyKeyword(QStringLiteral("补")); // 2
        picker.setSystemTab(false);                // 3: personal, department cleared, keyword kept
        QCOMPARE(pages.gates.size(), 4);
        pages.release(3);
        QCOMPARE(titles(picker.items()), QStringList{QStringLiteral("false//补")});
        pages.release(0);
        pages.release(2);
        pages.release(1);
        QCOMPARE(titles(picker.items()), QStringList{QStringLiteral("false//补")});
        QVERIFY(!picker.loading());
        QCOMPARE(picker.emptyText(), QStringLiteral("未找到包含\"补\"的模板"));
    }

    void typedKeywordWaitsEnterDoesNot() {
        GatedPages pages;
        TemplatePickerModel picker(pages.ctx.app().templateService());
        picker.setKeywordDelayMs(30);
        picker.open();
        picker.typeKeyword(QStringLiteral("四"));
        picker.typeKeyword(QStringLiteral("四君"));
        QCOMPARE(pages.gates.size(), 1);
        QTRY_COMPARE(pages.gates.size(), 2);
        QCOMPARE(picker.keyword(), QStringLiteral("四君"));
        picker.applyKeyword(QStringLiteral("六君"));
        QCOMPARE(pages.gates.size(), 3);
        QTest::qWait(60); // the typed text was already applied
        QCOMPARE(pages.gates.size(), 3);
    }

    void pagesAppendUntilTheTotal() {
        test::TestContext ctx;
        FakeTransport& t = ctx.transport();
        t.on("GET", QStringLiteral("/template-management/categories"),
             FakeTransport::envelope(QJsonArray{QJsonObject{
                 {QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("内科")}}}));
        QStringList twenty;
        for (int i = 0; i < 20; ++i)
            twenty << QStringLiteral("t%1").arg(i);
        t.on("GET", templatesPath, page(twenty, 21));
        t.on("GET", templatesPath, page({QStringLiteral("last")}, 21));
        TemplatePickerModel picker(ctx.app().templateService());
        picker.open();
        test::drain();
        QCOMPARE(picker.items().size(), 20);
        QCOMPARE(picker.categories().size(), 1);
        QVERIFY(picker.hasMore());
        picker.loadMore();
        picker.loadMore(); // one at a time
        test::drain();
        QCOMPARE(picker.items().size(), 21);
        QVERIFY(!picker.hasMore());
        picker.loadMore();
        test::drain();
        QCOMPARE(t.count("GET", templatesPath), 2);
        const HttpRequest* second = t.last("GET", templatesPath);
        QCOMPARE(queryText(*second, QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(queryText(*second, QStringLiteral("page_size")), QStringLiteral("20"));
        QCOMPARE(queryText(*second, QStringLiteral("is_system")), QStringLiteral("true"));

        picker.setCategory(2);
        test::drain();
        QCOMPARE(queryText(*t.last("GET", templatesPath), QStringLiteral("category_id")),
                 QStringLiteral("2"));
    }

    void failedPageOffersRetryAndEmptyTexts() {
        test::TestContext ctx;
        ctx.transport().on("GET", templatesPath,
                           FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("服务异常")));
        ctx.transport().on("GET", templatesPath, page({}, 0));
        TemplatePickerModel picker(ctx.app().templateService());
        picker.open();
        test::drain();
        QCOMPARE(picker.failure().value_or(QString()), QStringLiteral("服务异常"));
        picker.retry();
        test::drain();
        QVERIFY(!picker.failure());
        QCOMPARE(picker.emptyText(), QStringLiteral("暂无系统模板"));
        picker.setCategory(3);
        QCOMPARE(picker.emptyText(), QStringLiteral("该科室暂无系统模板"));
        picker.setSystemTab(false);
        QCOMPARE(picker.emptyText(), QStringLiteral("暂无个人模板"));
        picker.setCategory(3);
        QCOMPARE(picker.emptyText(), QStringLiteral("您在该科室下暂无个人模板"));
        test::drain();
    }

    // A failed next page waits for the doctor: the list's end alone does not ask again.
    void failedNextPageWaitsForRetry() {
        test::TestContext ctx;
        FakeTransport& t = ctx.transport();
        t.on("GET", QStringLiteral("/template-management/categories"),
             FakeTransport::envelope(QJsonArray()));
        QStringList twenty;
        for (int i = 0; i < 20; ++i)
            twenty << QStringLiteral("t%1").arg(i);
        t.on("GET", templatesPath, page(twenty, 25));
        t.on("GET", templatesPath,
             FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("服务异常")));
        t.on("GET", templatesPath, page({QStringLiteral("more")}, 21));
        TemplatePickerModel picker(ctx.app().templateService());
        picker.open();
        test::drain();
        picker.loadMore();
        test::drain();
        QCOMPARE(picker.moreFailure().value_or(QString()), QStringLiteral("服务异常"));
        QVERIFY(picker.hasMore());
        picker.loadMore();
        test::drain();
        QCOMPARE(t.count("GET", templatesPath), 2);
        picker.retryMore();
        test::drain();
        QCOMPARE(t.count("GET", templatesPath), 3);
        QCOMPARE(queryText(*t.last("GET", templatesPath), QStringLiteral("page")),
                 QStringLiteral("2"));
        QVERIFY(!picker.moreFailure());
        QCOMPARE(picker.items().size(), 21);
    }

    void failedDetailWithoutItemsCannotBeApplied() {
        test::DraftFixture f;
        f.initialize();
        f.transport().on("GET", templatesPath + QStringLiteral("/7"),
                         FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("服务异常")));
        TemplatePickerModel picker(f.ctx.app().templateService());
        PrescriptionTemplate entry;
        entry.id = 7;
        entry.title = QStringLiteral("空模板");
        entry.itemCount = 4;
        const PrescriptionTemplate chosen = test::waitForValue(picker.chosenTemplate(entry));
        QCOMPARE(chosen.title, QStringLiteral("空模板"));
        const Status applied = test::waitForValue(applyTemplateToDraft(f.store, chosen));
        QCOMPARE(applied.error(), QStringLiteral("没有可填充的药材"));
    }

    void pickedTemplateLandsInTheDraftWithItsQuantities() {
        test::DemoContext demo;
        TemplatePickerModel picker(demo.app().templateService());
        picker.open();
        QTRY_VERIFY(!picker.loading() && !picker.items().isEmpty());
        const PrescriptionTemplate entry = picker.items().first();
        const PrescriptionTemplate chosen = test::waitForValue(picker.chosenTemplate(entry));
        QVERIFY(!chosen.items.isEmpty());
        DraftStore& draft = demo.app().prescription();
        const Status applied = test::waitForValue(applyTemplateToDraft(draft, chosen));
        QVERIFY2(applied.isOk(), qPrintable(applied.error()));
        const QList<MedicineItem>& lines = draft.state().selectedMedicines;
        QCOMPARE(lines.size(), chosen.items.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines.at(i).name, chosen.items.at(i).herb_name);
            QCOMPARE(lines.at(i).dosage, chosen.items.at(i).quantity);
        }
        test::drain();
    }
};

QTEST_GUILESS_MAIN(TestTemplateEditing)
#include "tst_template_editing.moc"
