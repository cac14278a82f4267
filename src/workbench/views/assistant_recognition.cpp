#include "workbench/views/assistant_recognition.h"

#include "app/app_context.h"
#include "core/feedback.h"
#include "prescription/views/ocr_result_dialog.h"
#include "prescription/views/photo_recognition.h"
#include "prescription/views/recognition_confirm_dialog.h"
#include "prescription/views/recognition_progress_overlay.h"
#include "ui/view_context.h"
#include "workbench/assistant_draft_fill.h"

#include <QWidget>

namespace hc {

QString assistantRecognitionFailure(const QString& reason) {
    // No answer at all: the model service could not be reached.
    const QString shown = reason.trimmed().isEmpty() || reason == recognitionUnreachableText()
                              ? QStringLiteral("AI 服务暂时不可用，请稍后重试")
                              : reason;
    return QStringLiteral("识方失败：%1").arg(shown);
}

AssistantRecognition::AssistantRecognition(const ViewContext& context, AssistantDraftFill& fill,
                                           PictureChooser& chooser, QWidget* screen)
    : QObject(screen), m_fill(fill),
      m_reading(new PhotoRecognition(context.app.requests(), context.feedback, context.app.clock(),
                                     chooser, screen)) {
    m_dialog = m_dialogs.keep(new OcrResultDialog(context.feedback, screen->window()));
    m_reading->setFailureText(assistantRecognitionFailure);
    m_dialogs.keep(m_reading->overlay());
    m_dialogs.keep(m_reading->dialog());
    connect(m_reading, &PhotoRecognition::busyChanged, this, &AssistantRecognition::busyChanged);
    connect(&fill, &AssistantDraftFill::runningChanged, this, &AssistantRecognition::busyChanged);
    connect(&fill, &AssistantDraftFill::recognitionMatching, this,
            &AssistantRecognition::showMatching);
    connect(m_dialog, &OcrResultDialog::confirmed, this, &AssistantRecognition::fill);
}

AssistantRecognition::~AssistantRecognition() = default;

OcrResultDialog* AssistantRecognition::dialog() const {
    return m_dialog;
}

bool AssistantRecognition::busy() const {
    return m_reading->busy() || m_fill.running();
}

QCoro::Task<> AssistantRecognition::run() {
    if (busy() || (m_dialog && m_dialog->isOpen()))
        co_return;
    QPointer<AssistantRecognition> self(this);
    const std::optional<RecognitionResult> result = co_await m_reading->read();
    if (!self || !result || !m_dialog)
        co_return;
    m_dialog->showResult(*result);
}

void AssistantRecognition::showMatching(bool matching) {
    RecognitionProgressOverlay* overlay = m_reading->overlay();
    if (!overlay)
        return;
    if (matching)
        overlay->start(QStringLiteral("正在匹配药房药材..."));
    else
        overlay->finish();
}

QCoro::Task<> AssistantRecognition::fill(RecognitionResult confirmed) {
    if (busy() || !m_dialog)
        co_return;
    QPointer<AssistantRecognition> self(this);
    QPointer<OcrResultDialog> dialog = m_dialog;
    dialog->setWorking(true);
    const bool opened = co_await m_fill.fillRecognition(std::move(confirmed));
    if (!self || !dialog)
        co_return;
    dialog->setWorking(false);
    if (opened)
        dialog->closeModal();
}

} // namespace hc
