#include "prescription/views/photo_recognition.h"

#include "core/async.h"
#include "core/feedback.h"
#include "prescription/views/recognition_confirm_dialog.h"
#include "prescription/views/recognition_progress_overlay.h"

#include <QFileDialog>

namespace hc {

QCoro::Task<std::optional<QString>> FileDialogPictureChooser::choosePicture(QWidget* parent) {
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, QStringLiteral("选择处方图片"), QString(),
                        QStringLiteral("图片 (*.jpg *.jpeg *.png *.webp *.bmp)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_await nextEmission(dialog.data(), &QFileDialog::finished);
    if (!dialog) // its parent went meanwhile
        co_return std::nullopt;
    const bool accepted = dialog->result() == QDialog::Accepted;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (!accepted || chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

QCoro::Task<std::optional<PictureRead>> pickImageBase64(PictureChooser& chooser, QWidget* parent) {
    const std::optional<QString> path = co_await chooser.choosePicture(parent);
    if (!path)
        co_return std::nullopt;
    co_return readPictureFile(*path);
}

PhotoRecognition::PhotoRecognition(RequestLayer& requests, Feedback& feedback, const Clock& clock,
                                   PictureChooser& chooser, QWidget* screen)
    : QObject(screen), m_service(requests), m_feedback(feedback), m_chooser(chooser),
      m_screen(screen), m_overlay(new RecognitionProgressOverlay(clock, screen->window())),
      m_dialog(new RecognitionConfirmDialog(feedback, screen->window())),
      m_failureText(
          [](const QString& reason) { return QStringLiteral("识别失败: %1").arg(reason); }) {
    connect(m_dialog, &RecognitionConfirmDialog::filled, this, &PhotoRecognition::importConfirmed);
}

// The layers lie over the window, not inside the screen; they go with the flow.
PhotoRecognition::~PhotoRecognition() {
    delete m_overlay.data();
    delete m_dialog.data();
}

RecognitionProgressOverlay* PhotoRecognition::overlay() const {
    return m_overlay;
}

RecognitionConfirmDialog* PhotoRecognition::dialog() const {
    return m_dialog;
}

void PhotoRecognition::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

QCoro::Task<std::optional<RecognitionResult>> PhotoRecognition::read() {
    using Read = std::optional<RecognitionResult>;
    if (m_busy)
        co_return Read();
    QPointer<PhotoRecognition> self(this);
    setBusy(true);
    const std::optional<PictureRead> picture = co_await pickImageBase64(m_chooser, m_screen);
    if (!self)
        co_return Read();
    if (!picture || !picture->ok()) {
        setBusy(false);
        if (picture)
            m_feedback.error(picture->problem);
        co_return Read();
    }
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
        co_return Read();
    if (m_overlay)
        m_overlay->finish();
    setBusy(false);
    if (!result) {
        m_feedback.error(m_failureText(result.error()));
        co_return Read();
    }
    co_return result.value();
}

QCoro::Task<bool> PhotoRecognition::review(RecognitionResult result, Importer importer) {
    if (!m_dialog || m_dialog->isOpen())
        co_return false;
    QPointer<PhotoRecognition> self(this);
    m_importer = std::move(importer);
    m_imported = false;
    m_dialog->showResult(result.medicines, result.doses);
    co_await nextEmission(m_dialog.data(), &BaseModal::closed);
    if (!self)
        co_return false;
    m_importer = {};
    co_return m_imported;
}

QCoro::Task<> PhotoRecognition::importConfirmed(QList<RecognizedMedicine> herbs) {
    if (m_importing || !m_importer || !m_dialog)
        co_return;
    QPointer<PhotoRecognition> self(this);
    QPointer<RecognitionConfirmDialog> dialog = m_dialog;
    m_importing = true;
    dialog->setWorking(true);
    const Importer importer = m_importer;
    const bool imported = co_await importer(std::move(herbs));
    if (!self)
        co_return;
    m_importing = false;
    if (!dialog)
        co_return;
    dialog->setWorking(false);
    if (!imported)
        co_return; // the corrections stay for another try
    m_imported = true;
    dialog->closeModal();
}

} // namespace hc
