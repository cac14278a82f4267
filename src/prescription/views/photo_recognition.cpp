#include "prescription/views/photo_recognition.h"

#include "core/async.h"
#include "core/feedback.h"
#include "prescription/views/recognition_confirm_dialog.h"
#include "prescription/views/recognition_progress_overlay.h"

#include <QFileDialog>

namespace hc {

std::optional<QString> FileDialogPictureChooser::choosePicture(QWidget* parent) {
    const QString path =
        QFileDialog::getOpenFileName(parent, QStringLiteral("选择处方图片"), QString(),
                                     QStringLiteral("图片 (*.jpg *.jpeg *.png *.webp *.bmp)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<PictureRead> pickImageBase64(PictureChooser& chooser, QWidget* parent) {
    const std::optional<QString> path = chooser.choosePicture(parent);
    if (!path)
        return std::nullopt;
    return readPictureFile(*path);
}

PhotoRecognition::PhotoRecognition(RequestLayer& requests, Feedback& feedback, const Clock& clock,
                                   PictureChooser& chooser, QWidget* host)
    : QObject(host), m_service(requests), m_feedback(feedback), m_chooser(chooser), m_host(host),
      m_overlay(new RecognitionProgressOverlay(clock, host)),
      m_dialog(new RecognitionConfirmDialog(feedback, host)) {}

// The layers live over the host; they go with the flow that made them, once control is back
// in the event loop.
PhotoRecognition::~PhotoRecognition() {
    if (m_overlay)
        m_overlay->deleteLater();
    if (m_dialog)
        m_dialog->deleteLater();
}

QCoro::Task<std::optional<QList<RecognizedMedicine>>> PhotoRecognition::run() {
    using Herbs = std::optional<QList<RecognizedMedicine>>;
    if (m_busy)
        co_return Herbs();
    const std::optional<PictureRead> picture = pickImageBase64(m_chooser, m_host);
    if (!picture)
        co_return Herbs();
    if (!picture->ok()) {
        m_feedback.error(picture->problem);
        co_return Herbs();
    }
    QPointer<PhotoRecognition> self(this);
    m_busy = true;
    m_result.reset();
    m_overlay->start();
    QPointer<RecognitionProgressOverlay> overlay = m_overlay;
    const PrescriptionOcrService::Progress showStage = [overlay](const QString& stage, double) {
        if (overlay)
            overlay->setStage(stage);
    };
    // The call stands alone: g++ 12 destroyed a callback built inside the co_await's operand
    // twice, releasing the overlay's guard while the overlay lived.
    QCoro::Task<Result<RecognitionResult>> recognizing =
        m_service.recognizePrescription(picture->base64, showStage);
    const Result<RecognitionResult> result = co_await std::move(recognizing);
    if (!self)
        co_return Herbs();
    m_overlay->finish();
    if (!result) {
        m_busy = false;
        m_feedback.error(QStringLiteral("识别失败: %1").arg(result.error()));
        co_return Herbs();
    }
    m_result = result.value();
    Herbs herbs;
    QObject context;
    connect(m_dialog, &RecognitionConfirmDialog::filled, &context,
            [&herbs](const QList<RecognizedMedicine>& rows) { herbs = rows; });
    m_dialog->showResult(result.value().medicines, result.value().doses);
    co_await nextEmission(m_dialog.data(), &BaseModal::closed);
    if (!self)
        co_return Herbs();
    m_busy = false;
    co_return herbs;
}

} // namespace hc
