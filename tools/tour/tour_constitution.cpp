#include "tour_constitution.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "core/feedback.h"
#include "core/preference_store.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "ui/activatable_row.h"
#include "ui/busy_button.h"
#include "ui/view_context.h"
#include "workbench/constitution_assessment.h"
#include "workbench/views/ai_view.h"
#include "workbench/views/constitution_history_dialog.h"
#include "workbench/views/constitution_panel.h"
#include "workbench/views/constitution_report_view.h"
#include "workbench/views/constitution_supplement_dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc::tour {

namespace {

bool idle(TourDriver& d, ConstitutionAssessment& assessment) {
    return d.waitUntil([&assessment] { return !assessment.busy(); }, 15000);
}

void answerFirstOption(TourDriver& d, ConstitutionPanel* panel) {
    const QList<ActivatableRow*> options = panel->optionButtons();
    if (options.isEmpty())
        return d.complain(QStringLiteral("the question offers no options"));
    Q_EMIT options.first()->triggered();
    idle(d, panel->assessment());
    d.settle(300);
}

void historyDialog(TourDriver& d, ConstitutionPanel* panel) {
    panel->openHistory();
    ConstitutionHistoryDialog* dialog = panel->historyDialog();
    d.settle(80);
    d.shoot(QStringLiteral("assessment-history-loading"));
    d.waitUntil([dialog] { return dialog->listLayout()->count() > 1; });
    d.settle(400);
    d.shoot(QStringLiteral("assessment-history"));
    for (int row = 0; row < 2; ++row) {
        auto* entry = qobject_cast<ActivatableRow*>(dialog->listLayout()->itemAt(row)->widget());
        if (!entry)
            break;
        Q_EMIT entry->triggered();
        d.waitUntil([dialog] { return dialog->backButton()->isVisible(); });
        d.settle(400);
        d.shoot(QStringLiteral("assessment-history-detail-%1").arg(row + 1));
        dialog->backButton()->click();
        d.settle(300);
    }
    auto* first = dialog->listLayout()->itemAt(0)->widget();
    if (auto* remove = first ? first->findChild<QToolButton*>() : nullptr) {
        remove->click();
        d.waitUntil([&d] { return d.context().feedback.confirmOpen(); }, 3000);
        d.settle(400);
        d.shoot(QStringLiteral("assessment-history-delete"));
        // Kept: the confirmation's own "取消" answers it.
        for (QPushButton* button : d.window()->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("取消"))
                button->click();
        d.settle(300);
    }
    dialog->closeModal();
    d.settle(300);
}

} // namespace

void constitutionTour(TourDriver& d) {
    if (!d.go(routeNames::ai))
        return d.complain(QStringLiteral("the assistant page did not open"));
    d.settle(400);
    AiView* view = visibleScreen<AiView>(d);
    if (!view)
        return d.complain(QStringLiteral("the assistant page is missing"));
    view->assessmentTab()->click();
    ConstitutionPanel* panel = view->assessment();
    ConstitutionAssessment& assessment = panel->assessment();
    d.settle(300);
    d.shoot(QStringLiteral("assessment-intro"));

    assessment.showInput();
    panel->patientField()->setText(QStringLiteral("王某"));
    panel->symptomsField()->setPlainText(
        QStringLiteral("近两月失眠多梦，口干心烦，腰膝酸软，大便偏干"));
    d.settle(300);
    d.shoot(QStringLiteral("assessment-input"));

    // Slow answers, so that the waiting card can be seen.
    PreferenceStore& preferences = d.context().app.preferences();
    preferences.set(demo::switchKeys::slow, QStringLiteral("1"));
    panel->startButton()->click();
    d.settle(300);
    d.shoot(QStringLiteral("assessment-busy"));
    idle(d, assessment);
    preferences.remove(demo::switchKeys::slow);
    d.settle(300);
    d.shoot(QStringLiteral("assessment-question"));
    answerFirstOption(d, panel);
    d.shoot(QStringLiteral("assessment-question-sleep"));
    answerFirstOption(d, panel);
    d.shoot(QStringLiteral("assessment-question-general"));

    panel->supplementButton()->click();
    ConstitutionSupplementDialog* supplement = panel->supplementDialog();
    supplement->field()->setPlainText(QStringLiteral("夜间常有盗汗，醒后口干明显"));
    d.settle(300);
    d.shoot(QStringLiteral("assessment-supplement"));
    supplement->submitButton()->click();
    idle(d, assessment);
    d.settle(200);

    preferences.set(demo::switchKeys::slow, QStringLiteral("1"));
    while (assessment.stage() == AssessmentStage::Questioning && assessment.question() &&
           !assessment.busy()) {
        const int before = int(assessment.answers().size());
        Q_EMIT panel->optionButtons().first()->triggered();
        d.waitUntil([&assessment] {
            return assessment.stage() == AssessmentStage::Analyzing || !assessment.busy();
        });
        if (assessment.stage() == AssessmentStage::Analyzing) {
            d.settle(300);
            d.shoot(QStringLiteral("assessment-analyzing"));
        }
        idle(d, assessment);
        d.settle(200);
        if (int(assessment.answers().size()) == before)
            break;
    }
    preferences.remove(demo::switchKeys::slow);
    if (assessment.stage() != AssessmentStage::Report)
        return d.complain(QStringLiteral("the assessment ended without a report"));
    d.settle(400);
    d.shoot(QStringLiteral("assessment-report"));
    if (QScrollArea* scroll = panel->reportScroll()) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        d.settle(200);
        d.shoot(QStringLiteral("assessment-report-advice"));
        scroll->verticalScrollBar()->setValue(0);
    }

    view->chatTab()->click();
    d.settle(200);
    view->assessmentTab()->click();
    d.settle(200);
    if (assessment.stage() != AssessmentStage::Report || panel->shownCard() != panel->reportView())
        d.complain(QStringLiteral("the report did not survive a tab switch"));

    historyDialog(d, panel);
    view->chatTab()->click();
}

} // namespace hc::tour
