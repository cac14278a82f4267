/*
 * Exercises the prescription-recognition path from picture to confirmed result. The cases cover
 * normalising recognised herbs to grams and reading the OCR proxy's reply into a result or an
 * error text. They also check the outgoing request, the review rules and summaries, the herb list
 * editor with its one-step timed undo, the picture file checks made before upload, and the fields
 * the confirmation dialog shows. Pure functions are fed hand-built JSON and RawOutcome values.
 * Service calls run against TestContext's FakeTransport, which is told to time out on the proxy
 * path, or against DemoContext's canned recognition answer.
 */
#include "core/request_layer.h"
#include "prescription/draft_fixture.h"
#include "prescription/herb_list_editing.h"
#include "prescription/herb_matcher.h"
#include "prescription/picture_reading.h"
#include "prescription/prescription_service.h"
#include "prescription/recognition.h"
#include "prescription/recognition_fields.h"
#include "prescription/recognition_review.h"
#include "support/demo_context.h"
#include "support/test_context.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace hc;
using test::FakeTransport;

namespace {

// The path the fake transport answers for recognition requests, and the one the sent request is
// later looked up under.
const QString ocrPath = QStringLiteral("/ocr-proxy/chat");

// A chat answer whose content is the given text.
QJsonObject chat(const QString& content) {
    // The answer text sits at choices[0].message.content; the reply reader must unwrap that path,
    // and the "no choices" row relies on it being absent.
    return {{QStringLiteral("choices"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), content}}}}}}};
}

// Compact JSON, so the object travels as a string inside the chat content, the way a model answer
// arrives.
QString answerText(const QJsonObject& answer) {
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

// Status and body are set independently, so rows can pair error bodies with 5xx statuses and
// malformed bodies with 200.
RawOutcome replied(int status, const QJsonValue& body) {
    RawOutcome outcome;
    outcome.kind = RawOutcome::Kind::Replied;
    outcome.reply.status = status;
    outcome.reply.json = body;
    return outcome;
}

// A review row with only name, dosage and an optional reason set; every other field keeps its
// default.
RecognizedMedicine row(const QString& name, double dosage,
                       std::optional<QString> reason = std::nullopt) {
    RecognizedMedicine herb;
    herb.name = name;
    herb.dosage = dosage;
    herb.reason = std::move(reason);
    return herb;
}

// Keeps row order, so list comparisons also check that order is preserved.
QStringList names(const QList<RecognizedMedicine>& rows) {
    QStringList list;
    for (const RecognizedMedicine& herb : rows)
        list.append(herb.name);
    return list;
}

} // namespace

class TestRecognition : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void herbsAreNormalisedToGrams_data() {
        QTest::addColumn<QJsonValue>("dosage");
        QTest::addColumn<QJsonValue>("unit");
        QTest::addColumn<double>("grams");
        QTest::addColumn<QString>("reason");
        const QJsonValue none = QJsonValue::Null;
        QTest::newRow("grams") << QJsonValue(9) << QJsonValue(QStringLiteral("g")) << 9.0
                               << QString();
        // Numeric text is trimmed and parsed, and the Chinese gram unit is accepted the same as
        // "g".
        QTest::newRow("numeric text") << QJsonValue(QStringLiteral(" 12.5 "))
                                      << QJsonValue(QStringLiteral("克")) << 12.5 << QString();
        // Kilograms are multiplied by 1000 and milligrams divided by 1000: 0.5 kg gives 500 g and
        // 300 mg gives 0.3 g.
        QTest::newRow("kilograms")
            << QJsonValue(0.5) << QJsonValue(QStringLiteral("kg")) << 500.0 << QString();
        QTest::newRow("milligrams")
            << QJsonValue(300) << QJsonValue(QStringLiteral("mg")) << 0.3 << QString();
        // A missing or blank unit is taken as grams, and a reason is attached so the row is shown
        // for checking.
        QTest::newRow("no unit") << QJsonValue(10) << none << 10.0
                                 << QStringLiteral("原方未注明单位，已按克填入，请核对");
        QTest::newRow("blank unit is not written")
            << QJsonValue(10) << QJsonValue(QStringLiteral("  ")) << 10.0
            << QStringLiteral("原方未注明单位，已按克填入，请核对");
        // A unit with no automatic conversion leaves the dosage at 0, and the original amount and
        // unit are kept in the reason.
        QTest::newRow("liang") << QJsonValue(1) << QJsonValue(QStringLiteral("两")) << 0.0
                               << QStringLiteral(
                                      "原方用量：1两，单位“两”无法自动换算，请核对每剂克数");
        // A zero amount is treated as unrecognised; the reason mentions the unit only when one was
        // written.
        QTest::newRow("no amount, unit written")
            << QJsonValue(0) << QJsonValue(QStringLiteral("钱")) << 0.0
            << QStringLiteral("原方未识别到用量（单位：钱），请核对每剂克数");
        // Words instead of a number give a dosage of 0 and an unrecognised-amount reason.
        QTest::newRow("words for an amount") << QJsonValue(QStringLiteral("适量")) << none << 0.0
                                             << QStringLiteral("原方未识别到用量，请核对每剂克数");
    }
    void herbsAreNormalisedToGrams() {
        QFETCH(QJsonValue, dosage);
        QFETCH(QJsonValue, unit);
        QFETCH(double, grams);
        QFETCH(QString, reason);
        const RecognizedMedicine herb = normalizeRecognizedHerb(
            QJsonObject{{QStringLiteral("name"), QStringLiteral("当归")},
                        {QStringLiteral("dosage"), dosage},
                        {QStringLiteral("unit"), unit},
                        {QStringLiteral("note"), QStringLiteral(" 后下 ")}});
        QCOMPARE(herb.name, QStringLiteral("当归"));
        // The unit is "g" in every row, even when the dosage could not be converted.
        QCOMPARE(herb.unit, QStringLiteral("g"));
        QCOMPARE(herb.dosage, grams);
        QCOMPARE(herb.reason.value_or(QString()), reason);
        // The decoction note is trimmed in every row.
        QCOMPARE(herb.note.value_or(QString()), QStringLiteral("后下"));
    }

    void repliesAreReadOrRefused_data() {
        QTest::addColumn<RawOutcome>("outcome");
        QTest::addColumn<QString>("failure");
        const QJsonObject valid{{QStringLiteral("medicines"), QJsonArray()}};
        QTest::newRow("answer") << replied(200, chat(answerText(valid))) << QString();
        // Error text precedence: a non-blank "message" wins over "errorMsg", "errorMsg" is
        // trimmed, and when both are blank a generic extraction failure text is used.
        QTest::newRow("refusal with errorMsg")
            << replied(500, QJsonObject{{QStringLiteral("errorMsg"), QStringLiteral(" 模型繁忙 ")}})
            << QStringLiteral("模型繁忙");
        QTest::newRow("message before errorMsg")
            << replied(502, QJsonObject{{QStringLiteral("message"), QStringLiteral("网关错误")},
                                        {QStringLiteral("errorMsg"), QStringLiteral("x")}})
            << QStringLiteral("网关错误");
        QTest::newRow("refusal without text")
            << replied(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("  ")}})
            << QStringLiteral("处方信息提取失败，请稍后重试");
        // A body that is not an object, an answer that is not JSON, a fenced answer and a list
        // answer all get the same invalid-format text, so the content must be a bare JSON object.
        QTest::newRow("body not an object")
            << replied(200, QJsonArray{1}) << QStringLiteral("处方信息提取服务返回格式无效");
        QTest::newRow("no choices")
            << replied(200, QJsonObject{}) << QStringLiteral("AI未返回任何内容");
        QTest::newRow("blank answer")
            << replied(200, chat(QStringLiteral("  "))) << QStringLiteral("AI未返回任何内容");
        QTest::newRow("answer not JSON") << replied(200, chat(QStringLiteral("识别失败了")))
                                         << QStringLiteral("处方信息提取服务返回格式无效");
        QTest::newRow("answer in a code fence")
            << replied(200, chat(QStringLiteral("```json\n") + answerText(valid) +
                                 QStringLiteral("\n```")))
            << QStringLiteral("处方信息提取服务返回格式无效");
        QTest::newRow("answer a list") << replied(200, chat(QStringLiteral("[1]")))
                                       << QStringLiteral("处方信息提取服务返回格式无效");
        // A time-out and a transport failure are decided by the outcome's kind and failure fields,
        // not by a body; the transport's own text is replaced by a fixed network message.
        RawOutcome timedOut;
        timedOut.kind = RawOutcome::Kind::TimedOut;
        QTest::newRow("time-out") << timedOut << QStringLiteral("请求超时，请稍后重试");
        RawOutcome broken;
        broken.failure = QStringLiteral("connection refused");
        QTest::newRow("transport failure") << broken << QStringLiteral("网络请求失败");
    }
    void repliesAreReadOrRefused() {
        QFETCH(RawOutcome, outcome);
        QFETCH(QString, failure);
        const Result<RecognitionResult> result = readRecognitionReply(outcome);
        // The result is ok exactly when no failure text is expected, and error() must be empty on
        // success.
        QCOMPARE(result.isOk(), failure.isEmpty());
        QCOMPARE(result.error(), failure);
    }

    void answerFillsTheResult() {
        const QJsonObject answer{
            {QStringLiteral("patient_name"), QStringLiteral("李四")},
            {QStringLiteral("patient_age"), QStringLiteral("45")},
            {QStringLiteral("patient_gender"), QStringLiteral("男")},
            {QStringLiteral("syndrome"), QStringLiteral("气虚")},
            {QStringLiteral("medicines"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("黄芪")},
                                    {QStringLiteral("dosage"), 30},
                                    {QStringLiteral("unit"), QStringLiteral("g")}}}},
            {QStringLiteral("doses"), QStringLiteral("七剂")},
            {QStringLiteral("medical_advice"), QStringLiteral("饭后服")}};
        const auto result = readRecognitionReply(replied(200, chat(answerText(answer))));
        QVERIFY(result.isOk());
        const RecognitionResult& read = result.value();
        QCOMPARE(read.patientInfo.name, QStringLiteral("李四"));
        // Age and doses given as text both read as 0, and with doses at 0 the summary's second
        // line reports that the dose count was not recognised.
        QCOMPARE(read.patientInfo.age, 0.0); // only a number counts
        QCOMPARE(read.patientInfo.phone, QString());
        QCOMPARE(read.patientInfo.syndrome, QStringLiteral("气虚"));
        QCOMPARE(read.medicines.size(), 1);
        QCOMPARE(read.medicines.first().dosage, 30.0);
        QCOMPARE(read.doses, 0.0);
        QCOMPARE(read.medicalAdvice, QStringLiteral("饭后服"));
        QCOMPARE(read.confidence, 0.85);
        // The confidence of 0.85 is expected although the answer carries no confidence field.
        QCOMPARE(recognitionSummary(read.medicines, read.doses).value(1),
                 QStringLiteral("剂数未识别"));
    }

    // The fake transport times out the POST, so the test inspects only what was sent and the
    // progress stages reported.
    void requestGoesToTheProxyWithTwoMinutes() {
        test::TestContext ctx;
        ctx.transport().on("POST", ocrPath, FakeTransport::timeout());
        PrescriptionOcrService service(ctx.app().requests());
        QStringList stages;
        const auto result = test::waitForValue(service.recognizePrescription(
            QStringLiteral("QUJD"), [&stages](const QString& stage, double) { stages << stage; }));
        QCOMPARE(result.error(), QStringLiteral("请求超时，请稍后重试"));
        QCOMPARE(stages, QStringList{QStringLiteral("正在识别并提取处方信息...")});
        const HttpRequest* sent = ctx.transport().last("POST", ocrPath);
        QVERIFY(sent);
        // The request carries the service's own timeout, pinned here at 120000 ms.
        QCOMPARE(sent->timeoutMs, PrescriptionOcrService::timeoutMs);
        QCOMPARE(PrescriptionOcrService::timeoutMs, 120000);
        // The body sends the base64 image exactly as given, a low temperature and a json_object
        // response format.
        const QJsonObject body =
            QJsonDocument::fromJson(sent->body.value_or(QByteArray())).object();
        QCOMPARE(body.value(u"model").toString(), QStringLiteral("qwen3.8-omni-flash"));
        QCOMPARE(body.value(u"image_base64").toString(), QStringLiteral("QUJD"));
        QCOMPARE(body.value(u"temperature").toDouble(), 0.1);
        QCOMPARE(body.value(u"response_format")[QStringLiteral("type")].toString(),
                 QStringLiteral("json_object"));
        // Two messages are sent, and the second is a fixed user prompt that points to the attached
        // picture instead of carrying text.
        const QJsonArray messages = body.value(u"messages").toArray();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(
            messages.at(1)[QStringLiteral("content")].toString(),
            QStringLiteral("请从以下中医处方文本中提取信息：\n\n---\n（处方内容见随附图片）\n---"
                           "\n\n请按照指定的JSON格式输出提取结果。"));
    }

    // The demo answer mixes a text dosage, a kilogram amount, an unconvertible unit and a herb
    // that gets a reason, so one call covers most of the normalisation rules.
    void demoPictureExercisesNormalisation() {
        test::DemoContext demo;
        PrescriptionOcrService service(demo.app().requests());
        const auto result = test::waitForValue(service.extractFromImage(QStringLiteral("QUJD")));
        QVERIFY2(result.isOk(), qPrintable(result.error()));
        const QList<RecognizedMedicine>& herbs = result.value().medicines;
        // Returns a default-constructed herb when the name is absent, so lookups never fail
        // outright.
        auto find = [&herbs](const QString& name) {
            for (const RecognizedMedicine& herb : herbs)
                if (herb.name == name)
                    return herb;
            return RecognizedMedicine{};
        };
        QCOMPARE(find(QStringLiteral("白术")).dosage, 12.0); // written as text
        QCOMPARE(find(QStringLiteral("黄芪")).dosage, 30.0); // kilograms
        QCOMPARE(find(QStringLiteral("当归")).dosage, 0.0);  // 两
        QVERIFY(find(QStringLiteral("茯苓")).reason.has_value());
        QCOMPARE(result.value().doses, 7.0);
        // One herb the demo catalogue lacks stays pending after matching.
        const auto match =
            test::waitForValue(matchRecognizedHerbs(demo.app().prescriptionService(), herbs, 1));
        // Pending keeps the herbs that could not be matched, in list order: the one with an
        // unconvertible dosage and one the demo catalogue lacks.
        QVERIFY(match.isOk());
        QCOMPARE(names(match.value().pending),
                 (QStringList{QStringLiteral("当归"), QStringLiteral("桔梗")}));
    }

    void reviewRulesAndSummary() {
        // Six rows: a complete one, one without a name, a zero dosage, two with reasons, and one
        // whose name is only a space with no dosage.
        const QList<RecognizedMedicine> rows{
            row(QStringLiteral("黄芪"), 30),
            row(QString(), 10),
            row(QStringLiteral("当归"), 0),
            row(QStringLiteral("陈皮"), 6, QStringLiteral("当前药房药库未能唯一匹配药材")),
            row(QStringLiteral("甘草"), 6, QStringLiteral("原方未注明单位，已按克填入，请核对")),
            row(QStringLiteral(" "), 0)};
        // needsReview flags four of the six rows, and withoutBlankRows drops one, yet the summary
        // still reports all six as recognised.
        QCOMPARE(std::count_if(rows.begin(), rows.end(), needsReview), 4);
        QCOMPARE(names(withoutBlankRows(rows)).size(), 5);
        QCOMPARE(recognitionSummary(rows, 7),
                 (QStringList{QStringLiteral("识别到 6 味药材"), QStringLiteral("原方 7 剂"),
                              QStringLiteral("4 味待核对")}));
        QCOMPARE(recognitionSummary(rows.mid(0, 1), std::nullopt),
                 (QStringList{QStringLiteral("识别到 1 味药材"), QStringLiteral("药名用量完整")}));
        // The total is 30 + 10 + 0 + 6 + 6 + 0 = 52 grams, shown without decimals.
        QCOMPARE(totalGramsText(rows), QStringLiteral("52"));
        // 0.25 + 1 = 1.25 grams is shown with one decimal as 1.3.
        QCOMPARE(totalGramsText({row(QStringLiteral("a"), 0.25), row(QStringLiteral("b"), 1)}),
                 QStringLiteral("1.3"));

        // A row without a name gets a missing-name hint first.
        const QList<RowHint> missingName = rowHints(rows.at(1));
        QCOMPARE(missingName.first().text, QStringLiteral("药名缺失，导入后保留待处理"));
        RecognizedMedicine noted = rows.at(2);
        noted.reason = QStringLiteral("原方未识别到用量，请核对每剂克数");
        noted.note = QStringLiteral("先煎");
        // A zero dosage with a reason and a note yields three hints: dosage to check, then the
        // reason in warning tone, then the decoction method.
        const QList<RowHint> hints = rowHints(noted);
        QCOMPARE(hints.size(), 3);
        QCOMPARE(hints.at(0).text, QStringLiteral("用量待核对，导入后保留待处理"));
        QCOMPARE(hints.at(1).tone, RowHint::Tone::Warning);
        QCOMPARE(hints.at(2).text, QStringLiteral("煎法：先煎"));
        // A reason about the unit is shown in a muted tone rather than as a warning.
        QCOMPARE(rowHints(rows.at(4)).first().tone, RowHint::Tone::Muted);
    }

    // The wait hint changes at 20 seconds and again at 60 seconds.
    void waitHintsFollowTheSeconds() {
        QCOMPARE(recognitionWaitHint(19), QStringLiteral("结果返回后立即展示，请稍候。"));
        QCOMPARE(recognitionWaitHint(20),
                 QStringLiteral("图片内容较多或服务繁忙时可能需要更久，请稍候。"));
        QCOMPARE(recognitionWaitHint(60),
                 QStringLiteral("等待时间较长，仍在等待处理结果，请勿重复提交。"));
    }

    // Three rows are removed, but only the last removal is kept for undo.
    void onlyTheLastRemovalCanBeUndone() {
        HerbListEditing list;
        list.setRows({row(QStringLiteral("甲"), 1), row(QStringLiteral("乙"), 2),
                      row(QStringLiteral("丙"), 3), row(QStringLiteral("丁"), 4)});
        const quint64 first = list.rows().at(0).key;
        list.removeRow(list.rows().at(1).key); // 乙
        list.removeRow(list.rows().at(1).key); // 丙
        list.removeRow(first);                 // 甲
        QCOMPARE(names(list.herbs()), QStringList{QStringLiteral("丁")});
        // undo returns the key of the restored row, which goes back in front of the remaining row;
        // a second undo finds nothing.
        const auto restored = list.undo();
        QCOMPARE(restored, std::optional<quint64>(first));
        QCOMPARE(names(list.herbs()), (QStringList{QStringLiteral("甲"), QStringLiteral("丁")}));
        QVERIFY(!list.undo());
        QCOMPARE(list.herbs().size(), 2);
    }

    // An undone row returns to its old index, or to the end when it had been last.
    void undoReturnsToItsPlaceOrTheEnd() {
        HerbListEditing list;
        list.setRows({row(QStringLiteral("甲"), 1), row(QStringLiteral("乙"), 2),
                      row(QStringLiteral("丙"), 3)});
        // Removing the last row and undoing must append it again.
        list.removeRow(list.rows().at(2).key);
        list.undo();
        QCOMPARE(names(list.herbs()).last(), QStringLiteral("丙"));
        list.removeRow(list.rows().at(1).key);
        list.undo();
        QCOMPARE(names(list.herbs()).at(1), QStringLiteral("乙"));
        // An edit takes the undo away.
        list.removeRow(list.rows().at(0).key);
        // Editing any row clears the pending undo; "7.5g" is not a plain number and reads as 0,
        // while " 7.5 " is trimmed and reads as 7.5.
        list.setDosageText(list.rows().at(0).key, QStringLiteral("7.5g"));
        QVERIFY(!list.lastRemoved());
        QCOMPARE(list.herbs().at(0).dosage, 0.0); // not a number: 0
        list.setDosageText(list.rows().at(0).key, QStringLiteral(" 7.5 "));
        QCOMPARE(list.herbs().at(0).dosage, 7.5);
    }

    void undoBarWaitsWhileHeld() {
        HerbListEditing list;
        // A 60 ms undo window keeps the timed expiry short enough for the test.
        list.setUndoMs(60);
        list.setRows({row(QStringLiteral("甲"), 1), row(QStringLiteral("乙"), 2)});
        list.removeRow(list.rows().at(0).key);
        // While the undo is held the window does not run out, even after 150 ms.
        list.setUndoHeld(true);
        QTest::qWait(150);
        QVERIFY(list.lastRemoved());
        // Releasing restarts the full window, so the undo is still there right afterwards and
        // QTRY_VERIFY then waits for it to expire.
        list.setUndoHeld(false); // the whole time again
        QVERIFY(list.lastRemoved());
        QTRY_VERIFY(!list.lastRemoved());
    }

    void addingAndRemovingABlankRowChangesNothing() {
        const QList<RecognizedMedicine> start{row(QStringLiteral("甲"), 1)};
        HerbListEditing list;
        list.setRows(start);
        const ReviewSnapshot snapshot(start);
        // addRow returns the new key; adding a blank row and removing it must leave the list equal
        // to the snapshot, while renaming a row makes it differ.
        list.removeRow(list.addRow());
        QVERIFY(!snapshot.differsFrom(list.herbs()));
        list.setName(list.rows().at(0).key, QStringLiteral("乙"));
        QVERIFY(snapshot.differsFrom(list.herbs()));
    }

    // A real PNG is accepted, and its base64 must equal the file's bytes as stored, with no
    // re-encoding.
    void picturesAreCheckedBeforeSending() {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("rx.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(image.save(png));
        const PictureRead read = readPictureFile(png);
        QVERIFY(read.ok());
        QFile file(png);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(read.base64, QString::fromLatin1(file.readAll().toBase64()));

        // A text file named .jpg is refused, so the format is judged by content, not by the file
        // name.
        const QString text = dir.filePath(QStringLiteral("rx.jpg"));
        QFile fake(text);
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("not a picture");
        fake.close();
        QCOMPARE(readPictureFile(text).problem,
                 QStringLiteral("仅支持 JPG、PNG、WEBP、BMP 格式的图片"));

        const QString big = dir.filePath(QStringLiteral("big.png"));
        QFile large(big);
        QVERIFY(large.open(QIODevice::WriteOnly));
        // The file is one byte over the limit and not a picture, yet the size message is expected,
        // so size is checked before format.
        QVERIFY(large.resize(maxPictureBytes + 1));
        large.close();
        QCOMPARE(readPictureFile(big).problem, QStringLiteral("图片不能超过 10MB，请重新选择"));
        // A missing file and an empty file both get the unreadable-data message.
        QCOMPARE(readPictureFile(dir.filePath(QStringLiteral("missing.png"))).problem,
                 QStringLiteral("无法读取图片数据"));
        const QString empty = dir.filePath(QStringLiteral("empty.png"));
        QFile nothing(empty);
        QVERIFY(nothing.open(QIODevice::WriteOnly));
        nothing.close();
        QCOMPARE(readPictureFile(empty).problem, QStringLiteral("无法读取图片数据"));
    }

    // Every format the chooser offers is read and sent as it is.
    void offeredFormatsAreRead_data() {
        // An empty byte array means the picture is drawn and saved here, in the format QImage
        // picks from the suffix.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: drawn and saved here
        QTest::newRow("jpg") << QStringLiteral("rx.jpg") << QByteArray();
        QTest::newRow("png") << QStringLiteral("rx.png") << QByteArray();
        QTest::newRow("bmp") << QStringLiteral("rx.bmp") << QByteArray();
        // A 1×1 lossy WEBP picture.
        QTest::newRow("webp") << QStringLiteral("rx.webp")
                              << QByteArray::fromBase64(
                                     "UklGRiIAAABXRUJQVlA4IBYAAAAwAQCdASoBAAEADsD+JaQAA3AAAAAA");
    }
    // Each format offered in the chooser must pass readPictureFile and be sent byte for byte.
    void offeredFormatsAreRead() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Only WEBP is given as fixed bytes; the other formats are written by QImage from an 8×8
        // white picture.
        if (bytes.isEmpty()) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::white);
            QVERIFY(image.save(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // Confirms first that Qt's image plugins can read the file, so a later failure points at
        // readPictureFile rather than at the environment.
        QVERIFY2(!QImage(path).isNull(), "the picture itself must be readable");
        const PictureRead read = readPictureFile(path);
        QVERIFY2(read.ok(), qPrintable(read.problem));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(read.base64, QString::fromLatin1(file.readAll().toBase64()));
    }

    // The assistant's result: fields as the dialog shows them, and what the doctor confirms.
    void recognisedFieldsAndTheirConfirmation() {
        // Name, gender and age are set, but doses are 0, which counts as not recognised.
        RecognitionResult result;
        result.patientInfo.name = QStringLiteral("王秀兰");
        result.patientInfo.gender = QStringLiteral("女性");
        result.patientInfo.age = 46;
        result.doses = 0;
        result.medicalAdvice = QStringLiteral("水煎服");
        result.rawText = QStringLiteral("原文");
        result.confidence = 0.85;
        // The long gender text becomes the single-character choice, age becomes text, and 0 doses
        // becomes an empty field.
        const RecognitionFields fields = recognitionFields(result);
        QCOMPARE(fields.gender, QStringLiteral("女"));
        QCOMPARE(fields.age, QStringLiteral("46"));
        QCOMPARE(fields.doses, QString());
        QCOMPARE(filledBadge(fields.patientValues()), QStringLiteral("已识别 3/6"));
        QCOMPARE(filledBadge(fields.otherValues()), QStringLiteral("已识别 1/2"));

        // The corrections cover trimming, a non-numeric age, typed doses and advice with
        // surrounding spaces.
        RecognitionFields corrected = fields;
        corrected.name = QStringLiteral("  王秀英 ");
        corrected.age = QStringLiteral("4x");
        corrected.doses = QStringLiteral("7");
        corrected.advice = QStringLiteral(" 水煎服，早晚分服 ");
        RecognizedMedicine herb;
        herb.name = QStringLiteral("黄芪");
        herb.dosage = 30;
        // On confirmation the texts are trimmed, "4x" gives age 0, "7" gives 7 doses, the empty
        // medicine row is dropped and the raw text is kept from the original result.
        const RecognitionResult confirmed =
            confirmedRecognition(result, corrected, {herb, RecognizedMedicine()});
        QCOMPARE(confirmed.patientInfo.name, QStringLiteral("王秀英"));
        QCOMPARE(confirmed.patientInfo.age, 0.0);
        QCOMPARE(confirmed.doses, 7.0);
        QCOMPARE(confirmed.medicalAdvice, QStringLiteral("水煎服，早晚分服"));
        QCOMPARE(confirmed.medicines, QList<RecognizedMedicine>{herb});
        QCOMPARE(confirmed.rawText, QStringLiteral("原文"));

        // genderChoice accepts only an exact single gender; mixed text gives an empty choice.
        QCOMPARE(genderChoice(QStringLiteral("男")), QStringLiteral("男"));
        QCOMPARE(genderChoice(QStringLiteral("男女")), QString());
        // wholeNumberOrZero trims spaces and turns negative numbers into 0.
        QCOMPARE(wholeNumberOrZero(QStringLiteral("-3")), 0);
        QCOMPARE(wholeNumberOrZero(QStringLiteral(" 12 ")), 12);
    }
};

QTEST_GUILESS_MAIN(TestRecognition)
#include "tst_recognition.moc"
