#pragma once

#include "prescription/picture_reading.h"
#include "prescription/recognition.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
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
    // The chosen file, or none when the doctor cancels (or the parent went meanwhile).
    virtual QCoro::Task<std::optional<QString>> choosePicture(QWidget* parent) = 0;
};

// The system's file chooser, opened without a loop of its own: the screen that asked may go while
// it is open, and the chooser goes with it.
class FileDialogPictureChooser final : public PictureChooser {
public:
    QCoro::Task<std::optional<QString>> choosePicture(QWidget* parent) override;
};

// Opens the chooser and reads the picture: none when the doctor cancels; a read with a problem
// when the file cannot be sent.
QCoro::Task<std::optional<PictureRead>> pickImageBase64(PictureChooser& chooser, QWidget* parent);

// "AI 智能识方" from the picture to the reviewed herbs: choose a picture, read it with the progress
// shown, let the doctor correct the herbs, and hand them to an import that must succeed before the
// confirmation closes. It belongs to the screen that starts it: the file chooser is the screen's,
// the layers lie over the screen's window and go with this object, and this object with the screen.
//
//   PhotoRecognition recognition(requests, feedback, clock, chooser, this);
//   const auto result = co_await recognition.read(); // none: cancelled or failed (already shown)
//   co_await recognition.review(*result, importer);  // true once the importer took the herbs
class PhotoRecognition : public QObject {
    Q_OBJECT
public:
    // True when the herbs were taken; false leaves the confirmation open with the corrections.
    // It hands back a member coroutine's task; it is never a coroutine lambda itself.
    using Importer = std::function<QCoro::Task<bool>(QList<RecognizedMedicine>)>;
    // The notice of a failed recognition, from its reason.
    using FailureText = std::function<QString(const QString& reason)>;

    PhotoRecognition(RequestLayer& requests, Feedback& feedback, const Clock& clock,
                     PictureChooser& chooser, QWidget* screen);
    ~PhotoRecognition() override;

    void setFailureText(FailureText text) { m_failureText = std::move(text); }
    // The picture read by the service; none when cancelled, unreadable or failed.
    QCoro::Task<std::optional<RecognitionResult>> read();
    // The herbs of the result for the doctor to correct; each confirmation goes to `importer`,
    // and the dialog closes only once it succeeded. True when imported, false when cancelled.
    QCoro::Task<bool> review(RecognitionResult result, Importer importer);

    // Choosing or reading a picture.
    bool busy() const { return m_busy; }
    RecognitionProgressOverlay* overlay() const;
    RecognitionConfirmDialog* dialog() const;

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);
    QCoro::Task<> importConfirmed(QList<RecognizedMedicine> herbs);

    PrescriptionOcrService m_service;
    Feedback& m_feedback;
    PictureChooser& m_chooser;
    QPointer<QWidget> m_screen;
    QPointer<RecognitionProgressOverlay> m_overlay;
    QPointer<RecognitionConfirmDialog> m_dialog;
    FailureText m_failureText;
    Importer m_importer;
    bool m_busy = false;
    bool m_importing = false;
    bool m_imported = false;
};

} // namespace hc
