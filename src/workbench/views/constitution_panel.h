#pragma once

#include "ui/screen_dialogs.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class ActivatableRow;
class BusyButton;
class ConstitutionAssessment;
class ConstitutionHistory;
class ConstitutionHistoryDialog;
class ConstitutionReportView;
class ConstitutionService;
class ConstitutionSupplementDialog;
struct ViewContext;

// The "AI体检" tab: one card for each stage of the assessment, from the introduction to the
// report, and the history of past assessments.
class ConstitutionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ConstitutionPanel(const ViewContext& context, QWidget* parent = nullptr);
    ~ConstitutionPanel() override;

    ConstitutionAssessment& assessment() const { return *m_assessment; }
    QWidget* shownCard() const;
    QWidget* introCard() const { return m_intro; }
    QWidget* inputCard() const { return m_input; }
    QWidget* busyCard() const { return m_busy; }
    QWidget* questionCard() const { return m_questioning; }
    ConstitutionReportView* reportView() const { return m_report; }
    QScrollArea* reportScroll() const { return m_reportScroll; }
    QLineEdit* patientField() const { return m_patient; }
    QPlainTextEdit* symptomsField() const { return m_symptoms; }
    BusyButton* startButton() const { return m_start; }
    QList<ActivatableRow*> optionButtons() const { return m_options; }
    QPushButton* supplementButton() const { return m_supplementButton; }
    ConstitutionSupplementDialog* supplementDialog() const;
    ConstitutionHistoryDialog* historyDialog() const;

    void openHistory();

private:
    QWidget* buildIntro();
    QWidget* buildInput();
    QWidget* buildBusy();
    QWidget* buildQuestioning();
    void render();
    void renderQuestion();
    void openSupplement();
    QScrollArea* scrolling(QWidget* page);

    const ViewContext& m_context;
    std::unique_ptr<ConstitutionService> m_service;
    ConstitutionAssessment* m_assessment;
    ConstitutionHistory* m_history;
    QStackedWidget* m_stages;
    QWidget* m_intro = nullptr;
    QWidget* m_input = nullptr;
    QWidget* m_busy = nullptr;
    QWidget* m_questioning = nullptr;
    QScrollArea* m_questionScroll = nullptr;
    QScrollArea* m_reportScroll = nullptr;
    ConstitutionReportView* m_report = nullptr;
    QLineEdit* m_patient = nullptr;
    QPlainTextEdit* m_symptoms = nullptr;
    BusyButton* m_start = nullptr;
    QLabel* m_busyText = nullptr;
    QLabel* m_questionNumber = nullptr;
    QLabel* m_questionCategory = nullptr;
    QLabel* m_answered = nullptr;
    QLabel* m_questionText = nullptr;
    QLabel* m_noQuestion = nullptr;
    QVBoxLayout* m_optionColumn = nullptr;
    QList<ActivatableRow*> m_options;
    QPushButton* m_supplementButton = nullptr;
    QPointer<ConstitutionSupplementDialog> m_supplement;
    QPointer<ConstitutionHistoryDialog> m_historyDialog;
    ScreenDialogs m_dialogs; // last: the dialogs go before what they show
};

} // namespace hc
