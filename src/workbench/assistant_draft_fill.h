#pragma once

#include "prescription/recognition.h"
#include "prescription/reorder_data.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>

namespace hc {

class DraftStore;
class Feedback;
class HerbCatalogue;
class Router;

// The assistant's draft without its herb lines, as the follow-up entry takes it.
ReorderData reorderDataFromDraft(const QJsonObject& draft);

// Hands what the assistant produced to the prescription form: an agent's draft, or a reviewed
// photographed prescription. Herbs are matched again at the pharmacy first; a pharmacy switch
// meanwhile abandons the fill. One fill at a time.
class AssistantDraftFill : public QObject {
    Q_OBJECT
public:
    AssistantDraftFill(DraftStore& drafts, HerbCatalogue& catalogue, Feedback& feedback,
                       Router& router, QObject* parent = nullptr);

    bool running() const { return m_running; }
    // True when the prescription form was opened with the draft.
    QCoro::Task<bool> loadDraft(QJsonObject draft);
    // The recognised prescription as the doctor confirmed it: patient, doses, advice and herbs
    // replace the draft. True when the prescription form was opened with it.
    QCoro::Task<bool> fillRecognition(RecognitionResult confirmed);

Q_SIGNALS:
    void runningChanged(bool running);
    // The confirmed herbs are matched at the pharmacy; the screen shows its recognition progress
    // meanwhile. It ends before anything is asked of the doctor.
    void recognitionMatching(bool matching);

private:
    void setRunning(bool running);

    DraftStore& m_drafts;
    HerbCatalogue& m_catalogue;
    Feedback& m_feedback;
    Router& m_router;
    bool m_running = false;
};

} // namespace hc
