#include "workbench/constitution_assessment.h"

#include "core/feedback.h"
#include "workbench/constitution_service.h"

#include <QPointer>

namespace hc {

ConstitutionAssessment::ConstitutionAssessment(ConstitutionService& service, Feedback& feedback,
                                               QObject* parent)
    : QObject(parent), m_service(service), m_feedback(feedback) {}

void ConstitutionAssessment::setStage(AssessmentStage stage) {
    m_stage = stage;
    Q_EMIT changed();
}

void ConstitutionAssessment::setBusy(const QString& text) {
    m_busy = true;
    m_busyText = text;
    Q_EMIT changed();
}

void ConstitutionAssessment::clearBusy() {
    m_busy = false;
    m_busyText.clear();
    Q_EMIT changed();
}

void ConstitutionAssessment::showInput() {
    if (!m_busy)
        setStage(AssessmentStage::Input);
}

void ConstitutionAssessment::showIntro() {
    if (!m_busy)
        setStage(AssessmentStage::Intro);
}

QCoro::Task<> ConstitutionAssessment::start(QString symptoms, QString patientName) {
    if (m_busy)
        co_return;
    symptoms = symptoms.trimmed();
    if (symptoms.size() < minSymptomLength) {
        m_feedback.error(QStringLiteral("请至少输入5个字的症状描述"));
        co_return;
    }
    QPointer<ConstitutionAssessment> self(this);
    const int generation = ++m_generation;
    m_answers.clear();
    m_report.reset();
    m_question.reset();
    m_sessionId.reset();
    m_answersComplete = false;
    m_stage = AssessmentStage::Questioning;
    setBusy(QStringLiteral("AI正在生成首个问诊问题..."));

    const Result<ConstitutionStart> started =
        co_await m_service.createSession(symptoms, patientName.trimmed());
    if (!self || generation != m_generation)
        co_return;
    if (started) {
        m_sessionId = started.value().sessionId;
        m_question = started.value().question;
    } else {
        m_stage = AssessmentStage::Input;
        m_feedback.error(started.error());
    }
    clearBusy();
}

QCoro::Task<> ConstitutionAssessment::choose(ConstitutionOption option) {
    if (m_question)
        co_await answer(ConstitutionAnswer::chosen(*m_question, option));
}

QCoro::Task<> ConstitutionAssessment::supplement(QString text) {
    text = text.trimmed();
    if (m_question && !text.isEmpty())
        co_await answer(ConstitutionAnswer::supplement(*m_question, text));
}

QCoro::Task<> ConstitutionAssessment::answer(ConstitutionAnswer given) {
    if (!m_question || !m_sessionId || m_busy)
        co_return;
    // The service already holds the last answer; answering again only asks for the report once
    // more, so the count never passes the cap.
    if (m_answersComplete) {
        co_await analyze();
        co_return;
    }
    QPointer<ConstitutionAssessment> self(this);
    const int generation = m_generation;
    m_answers.append(given);
    setBusy(QStringLiteral("AI正在生成下一个问题..."));

    const Result<std::optional<ConstitutionQuestion>> next =
        co_await m_service.submitAnswer(*m_sessionId, given);
    if (!self || generation != m_generation)
        co_return;
    if (!next) {
        m_answers.removeLast();
        clearBusy();
        m_feedback.error(QStringLiteral("提交失败：") + next.error());
        co_return;
    }
    const std::optional<ConstitutionQuestion>& question = next.value();
    if ((question && question->isComplete) || m_answers.size() >= maxAnswers) {
        m_answersComplete = true;
        co_await analyze();
        co_return;
    }
    // Without a next question the card says so ("暂无问题，请重新开始体检。").
    m_question = question;
    clearBusy();
}

QCoro::Task<> ConstitutionAssessment::analyze() {
    QPointer<ConstitutionAssessment> self(this);
    const int generation = m_generation;
    m_stage = AssessmentStage::Analyzing;
    setBusy(QStringLiteral("AI正在综合体质信息生成报告..."));

    const Result<ConstitutionReport> report = co_await m_service.analyze(*m_sessionId);
    if (!self || generation != m_generation)
        co_return;
    if (report) {
        m_report = report.value();
        m_stage = AssessmentStage::Report;
    } else {
        m_stage = AssessmentStage::Questioning;
        m_feedback.error(QStringLiteral("分析失败：") + report.error());
    }
    clearBusy();
}

void ConstitutionAssessment::restart() {
    ++m_generation;
    m_sessionId.reset();
    m_question.reset();
    m_answers.clear();
    m_report.reset();
    m_answersComplete = false;
    m_busy = false;
    m_busyText.clear();
    m_stage = AssessmentStage::Input;
    Q_EMIT inputCleared();
    Q_EMIT changed();
}

} // namespace hc
