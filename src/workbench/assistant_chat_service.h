#pragma once

#include "workbench/assistant_agent.h"
#include "workbench/assistant_records.h"

#include <QCoroTask>

namespace hc {

class AssistantModel;

// One chat turn: a prescribing request goes to the agent, anything else to the general chat.
class AiChatService {
public:
    AiChatService(AssistantModel& model, PrescribingAgent& agent)
        : m_model(model), m_agent(agent) {}

    // Never fails: a failure becomes a response of type error with the text to show.
    QCoro::Task<AssistantResponse> sendMessage(ChatMessage message, QList<ChatMessage> history,
                                               QString summary, AgentPharmacy pharmacy);

private:
    AssistantModel& m_model;
    PrescribingAgent& m_agent;
};

} // namespace hc
