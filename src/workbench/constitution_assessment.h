#pragma once

#include "workbench/constitution_records.h"

#include <QCoroTask>
#include <QObject>

namespace hc {

class ConstitutionService;
class Feedback;

enum class AssessmentStage { Intro, Input, Questioning, Analyzing, Report };

// One constitution assessment from the first complaints to the report: the service asks one
// question at a time, and after its last question, or at most 20 answers, writes the report.
// Every request runs alone; actions during one are ignored.
class ConstitutionAssessment : public QObject {
    Q_OBJECT
public:
    static constexpr int maxAnswers = 20;
    static constexpr int minSymptomLength = 5;

    ConstitutionAssessment(ConstitutionService& service, Feedback& feedback,
                           QObject* parent = nullptr);

    AssessmentStage stage() const { return m_stage; }
    bool busy() const { return m_busy; }
    const QString& busyText() const { return m_busyText; }
    const std::optional<ConstitutionQuestion>& question() const { return m_question; }
    const QList<ConstitutionAnswer>& answers() const { return m_answers; }
    const std::optional<ConstitutionReport>& report() const { return m_report; }

    // "开始体检" and "返回".
    void showInput();
    void showIntro();
    // "生成问诊问题".
    QCoro::Task<> start(QString symptoms, QString patientName);
    // An option of the current question, or the doctor's own words for it.
    QCoro::Task<> choose(ConstitutionOption option);
    QCoro::Task<> supplement(QString text);
    // "重新开始" and "再次体检": back to an empty input.
    void restart();

Q_SIGNALS:
    void changed();
    // The typed patient name and symptoms are to be emptied.
    void inputCleared();

private:
    QCoro::Task<> answer(ConstitutionAnswer given);
    QCoro::Task<> analyze();
    void setStage(AssessmentStage stage);
    void setBusy(const QString& text);
    void clearBusy();

    ConstitutionService& m_service;
    Feedback& m_feedback;
    AssessmentStage m_stage = AssessmentStage::Intro;
    bool m_busy = false;
    QString m_busyText;
    std::optional<qint64> m_sessionId;
    std::optional<ConstitutionQuestion> m_question;
    QList<ConstitutionAnswer> m_answers;
    std::optional<ConstitutionReport> m_report;
    // The service has every answer it needs; only the report is missing (its analysis failed).
    bool m_answersComplete = false;
    // Restarting while a request runs makes its answer belong to nobody.
    int m_generation = 0;
};

} // namespace hc
