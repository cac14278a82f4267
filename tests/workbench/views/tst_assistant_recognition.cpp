#include "app/app_context.h"
#include "core/feedback.h"
#include "core/storage_keys.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "prescription/draft_store.h"
#include "prescription/views/herb_list_editor.h"
#include "prescription/views/ocr_result_dialog.h"
#include "prescription/views/photo_recognition.h"
#include "prescription/views/recognition_progress_overlay.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "support/fixed_chooser.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "workbench/assistant_draft_fill.h"
#include "workbench/views/ai_view.h"
#include "workbench/views/assistant_recognition.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace hc;
using namespace hc::test;

namespace {

// The assistant page on the demo backend, in a window of its own, with a picture to choose and
// the confirmations answered by the test.
struct Page {
    DemoContext ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{ctx.app(), router, feedback, commands};
    QWidget window;
    QTemporaryDir dir;
    FixedChooser chooser;
    QList<Notice> notices;
    QList<ConfirmOptions> confirmations;
    bool confirmAnswer = true;
    int busyShown = 0;
    AiView* screen = nullptr;

    Page() {
        theme::apply(*qApp);
        window.resize(1280, 900);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        router.setLoginSource([] { return true; });
        router.markInitialized();
        router.push(routeNames::ai);
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        feedback.attachHost(&window);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        QObject::connect(&feedback, &Feedback::confirmRequested,
                         [this](const ConfirmOptions& options) {
                             confirmations.append(options);
                             feedback.answerConfirm(confirmAnswer);
                         });
        QObject::connect(&feedback, &Feedback::busyChanged,
                         [this](bool busy, const QString&) { busyShown += busy ? 1 : 0; });
        chooser.path = dir.filePath(QStringLiteral("rx.png"));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save(*chooser.path);
        screen = new AiView(view, &window, &chooser);
        window.layout()->addWidget(screen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoro::waitFor(ctx.app().prescription().initialize());
    }
    ~Page() { delete screen; }
    DraftStore& draft() { return ctx.app().prescription(); }
    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last().text; }
    // "AI识方" up to the open result dialog.
    OcrResultDialog* recognize() {
        screen->recognizeButton()->click();
        if (!QTest::qWaitFor(
                [this] {
                    return screen->recognition() && screen->recognition()->dialog()->isOpen();
                },
                20000))
            return nullptr;
        return screen->recognition()->dialog();
    }
    // Waits until the fill has run to its end.
    bool filled() {
        return QTest::qWaitFor([this] { return !screen->recognition()->busy(); }, 20000);
    }
};

// As an input method commits it.
void retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    field->insert(text);
}

RecognitionResult blankResult() {
    RecognitionResult result;
    RecognizedMedicine herb;
    herb.name = QStringLiteral("黄芪");
    herb.dosage = 30;
    result.medicines = {herb};
    return result;
}

} // namespace

class TestAssistantRecognition : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The whole recognised prescription shows, every field editable, before anything is written;
    // what the doctor corrected is what the form gets. The progress overlay stands for the
    // waiting, never the plain busy overlay.
    void correctedResultFillsTheForm() {
        Page page;
        OcrResultDialog* dialog = page.recognize();
        QVERIFY(dialog);
        QVERIFY(!page.draft().state().patientInfo); // nothing written yet
        QCOMPARE(dialog->noticeText(),
                 QStringLiteral("确认后将替换当前开方中的患者信息、剂数、医嘱和药材；图片中没有的"
                                "项目保持留空，制作方式请在开方页手动选择。"));
        QVERIFY(dialog->summaryText().startsWith(QStringLiteral("识别到 8 味药材 · 原方 7 剂 · ")));
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("王秀兰"));
        QCOMPARE(dialog->genderBox()->currentText(), QStringLiteral("女"));
        QCOMPARE(dialog->ageField()->text(), QStringLiteral("46"));
        QCOMPARE(dialog->phoneField()->text(), QString());
        QCOMPARE(dialog->phoneField()->placeholderText(), QStringLiteral("未识别，可留空"));
        QCOMPARE(dialog->syndromeField()->toPlainText(), QStringLiteral("脾胃气虚"));
        QCOMPARE(dialog->dosesField()->text(), QStringLiteral("7"));
        QVERIFY(dialog->patientGroup()->expanded());
        QCOMPARE(dialog->patientGroup()->badgeText(), QStringLiteral("已识别 5/6"));
        QCOMPARE(dialog->otherGroup()->badgeText(), QStringLiteral("已识别 2/2"));

        retype(dialog->nameField(), QStringLiteral("王秀英"));
        retype(dialog->dosesField(), QStringLiteral("5"));
        QTest::keyClicks(dialog->phoneField(), QStringLiteral("13800000002"));
        QCOMPARE(dialog->patientGroup()->badgeText(), QStringLiteral("已识别 6/6"));
        QVERIFY(dialog->summaryText().contains(QStringLiteral("原方 5 剂")));
        RecognitionProgressOverlay* overlay = page.screen->recognition()->reading().overlay();
        bool overlayShown = false;
        QObject::connect(&page.screen->draftFill(), &AssistantDraftFill::recognitionMatching,
                         [&overlayShown, overlay](bool matching) {
                             overlayShown |= matching && overlay->isVisible();
                         });
        dialog->fillButton()->click();
        QVERIFY(page.filled());
        QVERIFY(overlayShown);
        QVERIFY(!dialog->isOpen());
        QVERIFY(!overlay->isVisible());
        QCOMPARE(page.busyShown, 0);
        QVERIFY(page.lastNotice().startsWith(QStringLiteral("已导入 ")));
        QCOMPARE(page.router.current().name(), routeNames::prescription);
        const DraftState& draft = page.draft().state();
        QVERIFY(draft.patientInfo);
        QCOMPARE(draft.patientInfo->name, QStringLiteral("王秀英"));
        QCOMPARE(draft.patientInfo->phone, QStringLiteral("13800000002"));
        QCOMPARE(draft.doses, 5.0);
    }

    // "保留草稿" when the form holds another prescription: the dialog stays with the doctor's
    // corrections, and the draft stays as it was.
    void keptDraftKeepsTheCorrections() {
        Page page;
        page.draft().setPatientInfo(patientInfoOf(QStringLiteral("李四")));
        OcrResultDialog* dialog = page.recognize();
        QVERIFY(dialog);
        retype(dialog->nameField(), QStringLiteral("王秀英"));
        page.confirmAnswer = false;
        dialog->fillButton()->click();
        QVERIFY(page.filled());
        QCOMPARE(page.confirmations.size(), 1);
        QCOMPARE(page.confirmations.first().cancelText, QStringLiteral("保留草稿"));
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("王秀英"));
        QVERIFY(dialog->fillButton()->isEnabled());
        QVERIFY(!page.screen->recognition()->reading().overlay()->isVisible());
        QCOMPARE(page.draft().state().patientInfo->name, QStringLiteral("李四"));
        QCOMPARE(page.router.current().name(), routeNames::ai);

        page.confirmAnswer = true;
        dialog->fillButton()->click();
        QVERIFY(page.filled());
        QVERIFY(!dialog->isOpen());
        QCOMPARE(page.draft().state().patientInfo->name, QStringLiteral("王秀英"));
    }

    void failureSaysTheRecognitionFailed() {
        Page page;
        page.ctx.preferences().set(demo::switchKeys::fail, QStringLiteral("ocr-proxy"));
        page.screen->recognizeButton()->click();
        QTRY_VERIFY(page.screen->recognition() && !page.screen->recognition()->busy());
        QCOMPARE(page.lastNotice(), QStringLiteral("识方失败：Mock 模拟服务异常"));
        QVERIFY(!page.screen->recognition()->dialog()->isOpen());
        QVERIFY(page.screen->recognizeButton()->isEnabled());
        QCOMPARE(page.busyShown, 0);
    }

    void failureTexts_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << QStringLiteral("处方信息提取失败，请稍后重试")
                                 << QStringLiteral("识方失败：处方信息提取失败，请稍后重试");
        QTest::newRow("unreachable") << recognitionUnreachableText()
                                     << QStringLiteral("识方失败：AI 服务暂时不可用，请稍后重试");
        QTest::newRow("no reason")
            << QString() << QStringLiteral("识方失败：AI 服务暂时不可用，请稍后重试");
    }
    void failureTexts() {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        QCOMPARE(assistantRecognitionFailure(reason), shown);
    }

    // Nothing read: the groups say so and stay closed until opened; any edit asks before the
    // dialog closes unused.
    void emptyGroupsInviteToFillIn() {
        Page page;
        OcrResultDialog dialog(page.feedback, &page.window);
        dialog.showResult(blankResult());
        QVERIFY(!dialog.patientGroup()->expanded());
        QCOMPARE(dialog.patientGroup()->badgeText(), QStringLiteral("已识别 0/6"));
        QVERIFY(dialog.patientGroup()->hintShown());
        QCOMPARE(dialog.summaryText(),
                 QStringLiteral("识别到 1 味药材 · 剂数未识别 · 药名用量完整"));
        dialog.patientGroup()->headerButton()->click();
        QVERIFY(dialog.patientGroup()->expanded());
        QVERIFY(!dialog.patientGroup()->hintShown());
        QVERIFY(dialog.nameField()->isVisible());

        QCoro::waitFor(dialog.requestClose());
        QVERIFY(page.confirmations.isEmpty());
        QVERIFY(!dialog.isOpen());

        dialog.showResult(blankResult());
        dialog.genderBox()->setCurrentIndex(0);
        page.confirmAnswer = false;
        QCoro::waitFor(dialog.requestClose());
        QCOMPARE(page.confirmations.size(), 1);
        QCOMPARE(page.confirmations.first().title, QStringLiteral("放弃本次修改？"));
        QVERIFY(dialog.isOpen());
    }

    // The page goes (signed out, session ended) while the result is under review: the dialog and
    // the overlay go with it.
    void resultGoesWithThePage() {
        Page page;
        OcrResultDialog* dialog = page.recognize();
        QVERIFY(dialog);
        QPointer<OcrResultDialog> open = dialog;
        QPointer<RecognitionProgressOverlay> overlay =
            page.screen->recognition()->reading().overlay();
        delete page.screen;
        page.screen = nullptr;
        QVERIFY(!open);
        QVERIFY(!overlay);
    }

private:
    static PatientInfo patientInfoOf(const QString& name) {
        PatientInfo info;
        info.name = name;
        info.gender = QStringLiteral("男");
        info.age = 50;
        info.phone = QStringLiteral("13800000001");
        return withPatientDefaults(info);
    }
};

QTEST_MAIN(TestAssistantRecognition)
#include "tst_assistant_recognition.moc"
