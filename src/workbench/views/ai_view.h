#pragma once

#include "ui/screen_dialogs.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QStackedWidget;

namespace hc {

class AssistantDraftFill;
class AssistantRecognition;
class ChatComposer;
class ChatConversation;
class ChatHistoryDialog;
class ChatMessageList;
class ConstitutionPanel;
class PictureChooser;
class ViewRegistry;
struct ViewContext;

// "AI智能诊疗助手": the chat with the assistant and its prescribing agent, the saved
// conversations and "AI识方". Kept alive; the chat stays while the page lives.
class AiView : public QWidget {
    Q_OBJECT
public:
    // Without a chooser, pictures come from the system's file chooser.
    AiView(const ViewContext& context, QWidget* parent = nullptr,
           PictureChooser* chooser = nullptr);
    ~AiView() override;

    ChatConversation& conversation() const { return *m_conversation; }
    AssistantDraftFill& draftFill() const { return *m_fill; }
    ChatMessageList* messageList() const { return m_list; }
    ChatComposer* composer() const { return m_composer; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* recognizeButton() const { return m_recognize; }
    QPushButton* historyButton() const { return m_historyButton; }
    QPushButton* assessmentHistoryButton() const { return m_assessmentHistory; }
    QPushButton* chatTab() const { return m_chatTab; }
    QPushButton* assessmentTab() const { return m_assessmentTab; }
    ConstitutionPanel* assessment() const { return m_assessment; }
    // "AI对话 / 智能开方" or "AI体检"; both keep their state while the page lives.
    void showAssessment(bool shown);
    ChatHistoryDialog* historyDialog() const;

    void openHistory();
    QCoro::Task<> recognize();
    // "AI识方"; made by the first recognition.
    AssistantRecognition* recognition() const { return m_recognition; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildChatCard();
    void refreshHistory();
    void refreshRecognizeButton();

    const ViewContext& m_context;
    std::unique_ptr<PictureChooser> m_ownChooser;
    PictureChooser* m_chooser;
    ChatConversation* m_conversation;
    AssistantDraftFill* m_fill;
    ChatMessageList* m_list = nullptr;
    ChatComposer* m_composer = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_recognize = nullptr;
    QPushButton* m_historyButton = nullptr;
    QPushButton* m_assessmentHistory = nullptr;
    QPushButton* m_chatTab = nullptr;
    QPushButton* m_assessmentTab = nullptr;
    QStackedWidget* m_tabs = nullptr;
    ConstitutionPanel* m_assessment = nullptr;
    QPointer<ChatHistoryDialog> m_historyDialog;
    AssistantRecognition* m_recognition = nullptr;
    ScreenDialogs m_dialogs; // last: the dialogs go before what they show
};

// Puts the screen under its route name.
void registerAiViews(ViewRegistry& registry);

} // namespace hc
