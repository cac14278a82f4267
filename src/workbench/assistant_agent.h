#pragma once

#include "core/result.h"
#include "workbench/assistant_records.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hc {

class AssistantModel;
class HerbCatalogue;
class TemplateService;
struct PrescriptionTemplate;

// What the model said about a prescribing request.
struct AgentReply {
    bool agent = false; // the intent is prescription_agent
    QString formulaName;
    QStringList formulaAliases;
    QString clarificationQuestion;
    QString medicalAdvice;
    int doses = 1; // 1…999
    QList<AssistantHerb> herbs;
};

// The JSON object in a model reply that may be fenced or wrapped in prose.
Result<QJsonObject> readAgentJson(const QString& reply);
AgentReply readAgentReply(const QJsonObject& answer);

// Whether a template holds exactly the herbs with the same amounts.
bool templateMatchesHerbs(const PrescriptionTemplate& tpl, const QList<AssistantHerb>& herbs);

// The pharmacy a draft is checked against.
struct AgentPharmacy {
    std::optional<qint64> id;
    std::optional<QString> name;
};

// "帮我开一个…": asks the model for the formula's standard composition, compares it with a template
// of the same name and checks every herb against the pharmacy's catalogue. A draft is offered only
// when every herb matched uniquely with a convertible unit.
class PrescribingAgent {
public:
    PrescribingAgent(AssistantModel& model, TemplateService& templates, HerbCatalogue& catalogue)
        : m_model(model), m_templates(templates), m_catalogue(catalogue) {}

    // Fails with the text of what went wrong (the model, the reply's JSON or a catalogue search).
    QCoro::Task<Result<AssistantResponse>> run(QString text, QList<ChatMessage> history,
                                               QString summary, AgentPharmacy pharmacy);

private:
    QCoro::Task<std::optional<PrescriptionTemplate>> sameNameTemplate(QString formulaName);

    AssistantModel& m_model;
    TemplateService& m_templates;
    HerbCatalogue& m_catalogue;
};

} // namespace hc
