#pragma once

#include "prescription/recognition.h"
#include "ui/screen_dialogs.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class QWidget;

namespace hc {

class AssistantDraftFill;
class OcrResultDialog;
class PhotoRecognition;
class PictureChooser;
struct ViewContext;

// "AI识方" of the assistant page: a picture read with the recognition progress shown, the whole
// result for the doctor to correct, and the corrected prescription filled into the form. The
// result dialog closes only once the form was filled; a refused or failed fill keeps every
// correction. It belongs to the page: its chooser, layers and dialog go with it.
class AssistantRecognition : public QObject {
    Q_OBJECT
public:
    AssistantRecognition(const ViewContext& context, AssistantDraftFill& fill,
                         PictureChooser& chooser, QWidget* screen);
    ~AssistantRecognition() override;

    QCoro::Task<> run();
    // Choosing, reading or filling; the page's button waits meanwhile.
    bool busy() const;
    PhotoRecognition& reading() const { return *m_reading; }
    OcrResultDialog* dialog() const;

Q_SIGNALS:
    void busyChanged();

private:
    QCoro::Task<> fill(RecognitionResult confirmed);
    void showMatching(bool matching);

    AssistantDraftFill& m_fill;
    PhotoRecognition* m_reading;
    QPointer<OcrResultDialog> m_dialog;
    ScreenDialogs m_dialogs; // last: the dialogs go before what they show
};

// The failure of a recognition as the assistant page says it.
QString assistantRecognitionFailure(const QString& reason);

} // namespace hc
