#pragma once

#include "workbench/assistant_agent.h"
#include "workbench/assistant_chat_service.h"
#include "workbench/assistant_model.h"
#include "workbench/chat_history_service.h"
#include "workbench/chat_turns.h"

namespace hc {

// The assistant's services. They live as long as the application, not the page: a turn still
// waiting for the model when the page closes resumes in them, and is saved from them.
struct AssistantServices {
    AssistantServices(RequestLayer& requests, TemplateService& templates, HerbCatalogue& catalogue,
                      ServiceClient& service, const Clock& clock)
        : model(requests), agent(model, templates, catalogue), chat(model, agent),
          history(service, clock), turns(chat, history, requests, clock) {}

    AssistantModel model;
    PrescribingAgent agent;
    AiChatService chat;
    AiChatHistoryService history;
    ChatTurns turns;
};

} // namespace hc
