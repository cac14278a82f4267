#pragma once

#include "prescription/picture_reading.h"
#include "prescription/recognition.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace hc {

class Clock;
class Feedback;
class RecognitionConfirmDialog;
class RecognitionProgressOverlay;

// Where a picture comes from: the system's file chooser, or whatever a test puts in its place.
class PictureChooser {
public:
    virtual ~PictureChooser() = default;
    // The chosen file, or none when the doctor cancels.
    virtual std::optional<QString> choosePicture(QWidget* parent) = 0;
};

class FileDialogPictureChooser final : public PictureChooser {
public:
    std::optional<QString> choosePicture(QWidget* parent) override;
};

// Opens the chooser and reads the picture: none when the doctor cancels; a read with a problem
// when the file cannot be sent.
std::optional<PictureRead> pickImageBase64(PictureChooser& chooser, QWidget* parent);

// "AI 智能识方" from the picture to the reviewed herbs: choose a picture, read it with the progress
// shown, let the doctor correct the result. One run at a time.
//
//   PhotoRecognition recognition(context.app.requests(), feedback, clock, chooser, window);
//   const auto herbs = co_await recognition.run(); // none: cancelled or failed (already shown)
class PhotoRecognition : public QObject {
    Q_OBJECT
public:
    PhotoRecognition(RequestLayer& requests, Feedback& feedback, const Clock& clock,
                     PictureChooser& chooser, QWidget* host);
    ~PhotoRecognition() override;

    QCoro::Task<std::optional<QList<RecognizedMedicine>>> run();
    bool busy() const { return m_busy; }
    // The whole answer of the last recognition (patient, doses, advice), before the review.
    const std::optional<RecognitionResult>& lastResult() const { return m_result; }

    RecognitionProgressOverlay* overlay() const { return m_overlay; }
    RecognitionConfirmDialog* dialog() const { return m_dialog; }

private:
    PrescriptionOcrService m_service;
    Feedback& m_feedback;
    PictureChooser& m_chooser;
    QPointer<QWidget> m_host;
    QPointer<RecognitionProgressOverlay> m_overlay;
    QPointer<RecognitionConfirmDialog> m_dialog;
    std::optional<RecognitionResult> m_result;
    bool m_busy = false;
};

} // namespace hc
