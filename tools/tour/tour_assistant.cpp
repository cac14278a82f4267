#include "tour_assistant.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "core/feedback.h"
#include "core/preference_store.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "prescription/draft_store.h"
#include "prescription/views/ocr_result_dialog.h"
#include "prescription/views/photo_recognition.h"
#include "ui/view_context.h"
#include "workbench/chat_conversation.h"
#include "workbench/views/ai_view.h"
#include "workbench/views/assistant_recognition.h"
#include "workbench/views/chat_history_dialog.h"

#include <QCoroTask>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

namespace hc::tour {

namespace {

// One question per kind of answer, each in a fresh conversation so that it shows from the top.
struct Turn {
    const char* shot;
    QString question;
    bool unconfigured = false;
};

struct TourChooser : PictureChooser {
    QString path;
    QCoro::Task<std::optional<QString>> choosePicture(QWidget*) override { co_return path; }
};

// "AI识方": the whole result, a field corrected by the doctor, and the form filled with it.
void assistantRecognition(TourDriver& d, AiView* view) {
    QTemporaryDir dir;
    TourChooser chooser;
    chooser.path = dir.filePath(QStringLiteral("rx.png"));
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.save(chooser.path);
    AssistantRecognition recognition(d.context(), view->draftFill(), chooser, view);
    recognition.run();
    OcrResultDialog* dialog = recognition.dialog();
    if (!d.waitUntil([&] { return dialog->isOpen(); }, 10000))
        return d.complain(QStringLiteral("the assistant's recognition result did not open"));
    d.settle(900);
    d.shoot(QStringLiteral("dialog-ai-recognition"));
    const QString corrected = QStringLiteral("王秀英");
    dialog->nameField()->setText(corrected);
    dialog->dosesField()->setText(QStringLiteral("5"));
    d.settle(300);
    d.shoot(QStringLiteral("dialog-ai-recognition-corrected"));
    Feedback& feedback = d.context().feedback;
    DraftStore& draft = d.context().app.prescription();
    const bool draftBefore = draft.hasDraft();
    dialog->fillButton()->click();
    // A draft left by the tour's earlier pages is replaced.
    d.waitUntil([&] { return feedback.confirmOpen() || !recognition.busy(); }, 10000);
    if (feedback.confirmOpen())
        feedback.answerConfirm(true);
    if (!d.waitUntil([&] { return !recognition.busy() && !dialog->isOpen(); }, 10000))
        return d.complain(QStringLiteral("the corrected recognition did not fill the form"));
    const auto& patient = draft.state().patientInfo;
    if (!patient || patient->name != corrected)
        d.complain(QStringLiteral("the form did not get the corrected name"));
    d.settle(600);
    d.shoot(QStringLiteral("ai-recognition-filled"));
    if (!draftBefore) // the later pages of the tour see the draft as they did before
        draft.resetPrescription();
}

} // namespace

void assistantTour(TourDriver& d) {
    if (!d.go(routeNames::ai))
        return d.complain(QStringLiteral("the assistant page did not open"));
    d.settle(600);
    AiView* view = visibleScreen<AiView>(d);
    if (!view)
        return d.complain(QStringLiteral("the assistant page is missing"));
    d.shoot(QStringLiteral("ai-welcome"));

    const QList<Turn> turns{
        {"ai-chat-answer", QStringLiteral("帮我分析失眠多梦、心烦易怒的辨证思路")},
        {"ai-template-match", QStringLiteral("开个四君子汤")},
        {"ai-temporary-draft", QStringLiteral("帮我开一个四物汤")},
        {"ai-not-supported", QStringLiteral("帮我开一个黄连阿胶汤")},
        {"ai-clarification", QStringLiteral("帮我开方")},
        {"ai-error", QStringLiteral("你好"), true},
    };
    PreferenceStore& preferences = d.context().app.preferences();
    for (const Turn& turn : turns) {
        view->conversation().startNew();
        if (turn.unconfigured)
            preferences.set(demo::switchKeys::aiUnconfigured, QStringLiteral("1"));
        QCoro::waitFor(view->conversation().send(turn.question));
        preferences.remove(demo::switchKeys::aiUnconfigured);
        d.settle(500);
        d.shoot(QString::fromLatin1(turn.shot));
    }

    view->openHistory();
    if (!d.waitUntil([&] { return view->historyDialog() && view->historyDialog()->isOpen(); },
                     3000))
        return d.complain(QStringLiteral("the history dialog did not open"));
    d.settle(600);
    d.shoot(QStringLiteral("ai-history"));
    view->historyDialog()->closeModal();
    view->conversation().startNew();
    d.settle(300);

    assistantRecognition(d, view);
    d.go(routeNames::ai);
    d.settle(300);
}

} // namespace hc::tour
