#include "core/feedback.h"
#include "prescription/draft_fixture.h"
#include "prescription/views/herb_list_editor.h"
#include "prescription/views/photo_recognition.h"
#include "prescription/views/recognition_confirm_dialog.h"
#include "prescription/views/recognition_progress_overlay.h"
#include "settings/address_fixtures.h"
#include "support/fixed_chooser.h"
#include "support/test_context.h"

#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace hc;
using namespace hc::test;

namespace {

const QString ocrPath = QStringLiteral("/ocr-proxy/chat");

// The import a confirmation goes to, answered by the test: refused until told otherwise.
struct ScriptedImport {
    bool accept = false;
    QList<QList<RecognizedMedicine>> handed;

    QCoro::Task<bool> take(QList<RecognizedMedicine> herbs) {
        handed.append(herbs);
        co_return accept;
    }
    PhotoRecognition::Importer importer() {
        return [this](QList<RecognizedMedicine> herbs) {
            return take(std::move(herbs));
        };
    }
};

RecognizedMedicine herb(const QString& name, double dosage) {
    RecognizedMedicine row;
    row.name = name;
    row.dosage = dosage;
    return row;
}

FakeTransport::Reply answer(const QJsonArray& medicines, const QJsonValue& doses) {
    const QJsonObject content{{QStringLiteral("medicines"), medicines},
                              {QStringLiteral("doses"), doses}};
    return FakeTransport::json(
        QJsonObject{{QStringLiteral("choices"),
                     QJsonArray{QJsonObject{
                         {QStringLiteral("message"),
                          QJsonObject{{QStringLiteral("content"),
                                       QString::fromUtf8(QJsonDocument(content).toJson())}}}}}}});
}

struct Window {
    TestContext ctx;
    Feedback feedback;
    QWidget window;
    QList<Notice> notices;
    QList<ConfirmOptions> confirmations;
    bool confirmAnswer = true;
    QTemporaryDir dir;
    FixedChooser chooser;

    Window() {
        window.resize(1100, 760);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        QObject::connect(&feedback, &Feedback::confirmRequested,
                         [this](const ConfirmOptions& options) {
                             confirmations.append(options);
                             feedback.answerConfirm(confirmAnswer);
                         });
        feedback.attachHost(&window);
        signIn(ctx);
        const QString png = dir.filePath(QStringLiteral("rx.png"));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.save(png);
        chooser.path = png;
        window.show();
    }
    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last().text; }
};

} // namespace

class TestRecognitionViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progressCountsSecondsAndChangesItsHint() {
        Window w;
        RecognitionProgressOverlay overlay(w.ctx.clock(), &w.window);
        overlay.start();
        QVERIFY(overlay.isVisible());
        QCOMPARE(overlay.accessibleName(), QStringLiteral("处方识别中"));
        QCOMPARE(overlay.stageText(), QStringLiteral("正在识别并提取处方信息…"));
        QCOMPARE(overlay.elapsedText(), QStringLiteral("已等待 0 秒"));
        QCOMPARE(overlay.hintText(), QStringLiteral("结果返回后立即展示，请稍候。"));
        w.ctx.clock().advanceMs(20400);
        overlay.refresh();
        QCOMPARE(overlay.elapsedText(), QStringLiteral("已等待 20 秒"));
        QCOMPARE(overlay.hintText(),
                 QStringLiteral("图片内容较多或服务繁忙时可能需要更久，请稍候。"));
        w.ctx.clock().advanceMs(40000);
        overlay.refresh();
        QCOMPARE(overlay.hintText(),
                 QStringLiteral("等待时间较长，仍在等待处理结果，请勿重复提交。"));
        overlay.finish();
        overlay.start(); // the counter starts again
        QCOMPARE(overlay.elapsedText(), QStringLiteral("已等待 0 秒"));
    }

    void stalledRecognitionEndsWithTheTimeoutText() {
        Window w;
        w.ctx.transport().on("POST", ocrPath, FakeTransport::timeout());
        PhotoRecognition recognition(w.ctx.app().requests(), w.feedback, w.ctx.clock(), w.chooser,
                                     &w.window);
        const auto result = waitForValue(recognition.read());
        QVERIFY(!result);
        QCOMPARE(w.lastNotice(), QStringLiteral("识别失败: 请求超时，请稍后重试"));
        QVERIFY(!recognition.overlay()->isVisible());
        QVERIFY(!recognition.busy());
    }

    void cancelledChoiceSendsNothing() {
        Window w;
        w.chooser.path.reset();
        PhotoRecognition recognition(w.ctx.app().requests(), w.feedback, w.ctx.clock(), w.chooser,
                                     &w.window);
        QVERIFY(!waitForValue(recognition.read()));
        QCOMPARE(w.ctx.transport().count("POST", ocrPath), 0);
        QVERIFY(w.notices.isEmpty());
    }

    // The dialog hands the corrected rows to the import and closes only once it succeeded; a
    // refused import leaves it open with every correction.
    void recognisedHerbsAreReviewedThenFilled() {
        Window w;
        auto gate = std::make_shared<Notifier>();
        w.ctx.transport().on(
            "POST", ocrPath,
            held(answer({QJsonObject{{QStringLiteral("name"), QStringLiteral("黄芪")},
                                     {QStringLiteral("dosage"), QStringLiteral("30")},
                                     {QStringLiteral("unit"), QStringLiteral("g")}},
                         QJsonObject{{QStringLiteral("name"), QStringLiteral("当归")},
                                     {QStringLiteral("dosage"), 1},
                                     {QStringLiteral("unit"), QStringLiteral("两")}}},
                        7),
                 gate));
        PhotoRecognition recognition(w.ctx.app().requests(), w.feedback, w.ctx.clock(), w.chooser,
                                     &w.window);
        std::optional<std::optional<RecognitionResult>> read;
        QCoro::connect(recognition.read(), &recognition,
                       [&read](std::optional<RecognitionResult> result) { read = result; });
        QTRY_VERIFY(recognition.overlay()->isVisible());
        QVERIFY(recognition.busy());
        Q_EMIT gate->fired();
        QTRY_VERIFY(read.has_value());
        QVERIFY(read->has_value());
        QVERIFY(!recognition.overlay()->isVisible());
        QVERIFY(!recognition.busy());

        ScriptedImport import;
        std::optional<bool> reviewed;
        QCoro::connect(recognition.review(**read, import.importer()), &recognition,
                       [&reviewed](bool imported) { reviewed = imported; });
        RecognitionConfirmDialog* dialog = recognition.dialog();
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->summaryText(), QStringLiteral("识别到 2 味药材 · 原方 7 剂 · 1 味待核对"));
        QCOMPARE(
            dialog->noticeText(),
            QStringLiteral(
                "仅添加药材及每剂用量，不改动患者、剂数和用法（原方共 7 剂，此入口不修改当前剂数）"
                "；制作方式请在开方页手动选择。"));
        HerbListEditor* list = dialog->list();
        QCOMPARE(list->hintsOf(1).first(), QStringLiteral("用量待核对，导入后保留待处理"));
        QCOMPARE(list->totalText(), QStringLiteral("每剂合计 30g"));
        QTest::keyClicks(list->dosageField(1), QStringLiteral("30"));
        QCOMPARE(dialog->summaryText(),
                 QStringLiteral("识别到 2 味药材 · 原方 7 剂 · 药名用量完整"));
        list->addRow(); // a blank row is left out

        dialog->fillButton()->click();
        QTRY_COMPARE(import.handed.size(), 1);
        drain();
        QVERIFY(dialog->isOpen());
        QVERIFY(!reviewed.has_value());
        QCOMPARE(list->herbs().at(1).dosage, 30.0);
        QVERIFY(dialog->fillButton()->isEnabled());

        import.accept = true;
        dialog->fillButton()->click();
        QTRY_VERIFY(reviewed.has_value());
        QVERIFY(*reviewed);
        QVERIFY(!dialog->isOpen());
        const QList<RecognizedMedicine> herbs = import.handed.last();
        QCOMPARE(herbs.size(), 2);
        QCOMPARE(herbs.at(1).dosage, 30.0);
    }

    // The system's chooser waits without a loop of its own, and goes with the screen that
    // opened it: nothing is chosen then.
    void fileChooserGoesWithItsScreen() {
        Window w;
        auto* screen = new QWidget(&w.window);
        screen->show();
        FileDialogPictureChooser chooser;
        std::optional<std::optional<QString>> chosen;
        const auto keep = [&chosen](std::optional<QString> path) {
            chosen = path;
        };
        QCoro::connect(chooser.choosePicture(screen), &w.window, keep);
        QFileDialog* dialog = screen->findChild<QFileDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(!chosen.has_value()); // back here while the chooser is open
        dialog->selectFile(*w.chooser.path);
        static_cast<QDialog*>(dialog)->accept(); // as the chooser's own button does
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(chosen->value_or(QString()), *w.chooser.path);

        chosen.reset();
        drain();
        QCoro::connect(chooser.choosePicture(screen), &w.window, keep);
        QPointer<QFileDialog> open = screen->findChild<QFileDialog*>();
        QVERIFY(open);
        delete screen;
        QVERIFY(!open);
        QTRY_VERIFY(chosen.has_value());
        QVERIFY(!chosen->has_value());
    }

    void closingAsksOnlyAfterAChange() {
        Window w;
        RecognitionConfirmDialog dialog(w.feedback, &w.window);
        const QList<RecognizedMedicine> start{herb(QStringLiteral("黄芪"), 30),
                                              herb(QStringLiteral("党参"), 15)};
        dialog.showResult(start, 0);
        QCOMPARE(dialog.summaryText(),
                 QStringLiteral("识别到 2 味药材 · 剂数未识别 · 药名用量完整"));
        dialog.list()->addRow();
        dialog.list()->removeButton(2)->click();
        QCoro::waitFor(dialog.requestClose());
        QVERIFY(w.confirmations.isEmpty());
        QVERIFY(!dialog.isOpen());

        dialog.showResult(start, 0);
        dialog.list()->nameField(0)->insert(QStringLiteral("片"));
        w.confirmAnswer = false; // "继续核对"
        QCoro::waitFor(dialog.requestClose());
        QCOMPARE(w.confirmations.size(), 1);
        QCOMPARE(w.confirmations.first().title, QStringLiteral("放弃本次修改？"));
        QCOMPARE(w.confirmations.first().confirmText, QStringLiteral("放弃"));
        QCOMPARE(w.confirmations.first().cancelText, QStringLiteral("继续核对"));
        QVERIFY(dialog.isOpen());
        w.confirmAnswer = true;
        QCoro::waitFor(dialog.requestClose());
        QVERIFY(!dialog.isOpen());
    }

    void rowsKeepTheirFieldsAndFocus() {
        Window w;
        HerbListEditor list(HerbListEditor::Options{});
        list.setParent(&w.window);
        list.show();
        list.setHerbs({herb(QStringLiteral("甲"), 1), herb(QStringLiteral("乙"), 2),
                       herb(QStringLiteral("丙"), 3)});
        QLineEdit* name = list.nameField(1);
        name->setFocus();
        name->insert(QStringLiteral("草"));
        QCOMPARE(list.nameField(1), name);
        QCOMPARE(w.window.focusWidget(), static_cast<QWidget*>(name));
        QCOMPARE(list.herbs().at(1).name, QStringLiteral("乙草"));
        QCOMPARE(list.removeButton(1)->toolTip(), QStringLiteral("移除「乙草」"));

        QLineEdit* last = list.nameField(2);
        list.removeButton(0)->click();
        QCOMPARE(list.nameField(1), last); // the others keep their widgets
        QCOMPARE(w.window.focusWidget(), static_cast<QWidget*>(list.removeButton(0)));
        QVERIFY(list.undoBar()->isVisibleTo(&list));
        QCOMPARE(list.undoText(), QStringLiteral("已移除「甲」"));
        list.undoButton()->click();
        QCOMPARE(list.herbs().first().name, QStringLiteral("甲"));
        QCOMPARE(w.window.focusWidget(), static_cast<QWidget*>(list.nameField(0)));
        QVERIFY(!list.undoBar()->isVisibleTo(&list));
    }
};

QTEST_MAIN(TestRecognitionViews)
#include "tst_recognition_views.moc"
