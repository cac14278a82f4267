#include "workbench/views/ai_view.h"

#include "workbench/assistant_services.h"

#include "app/app_context.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/views/page_header.h"
#include "frame/views/view_registry.h"
#include "prescription/draft_store.h"
#include "prescription/prescription_service.h"
#include "prescription/views/photo_recognition.h"
#include "ui/view_context.h"
#include "workbench/assistant_draft_fill.h"
#include "workbench/chat_conversation.h"
#include "workbench/views/assistant_recognition.h"
#include "workbench/views/chat_composer.h"
#include "workbench/views/chat_history_dialog.h"
#include "workbench/views/chat_message_list.h"
#include "workbench/views/chat_style.h"
#include "workbench/views/constitution_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

AiView::AiView(const ViewContext& context, QWidget* parent, PictureChooser* chooser)
    : QWidget(parent), m_context(context),
      m_ownChooser(chooser ? nullptr : std::make_unique<FileDialogPictureChooser>()),
      m_chooser(chooser ? chooser : m_ownChooser.get()),
      m_conversation(new ChatConversation(
          context.app.assistant().turns, context.app.assistant().history,
          context.app.prescription(), context.feedback, context.app.clock(), this)),
      m_fill(new AssistantDraftFill(context.app.prescription(), context.app.prescriptionService(),
                                    context.feedback, context.router, this)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    applyChatStyle(this);

    auto* header = new PageHeader(QStringLiteral("AI智能诊疗助手"),
                                  QStringLiteral("AI对话、智能开方、AI识方、AI体检与历史记录"),
                                  QStringLiteral("ai"), this);
    auto* tag = new QLabel(QStringLiteral("AI"), header);
    tag->setObjectName(QStringLiteral("aiTag"));
    tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_historyButton = new QPushButton(QStringLiteral("历史对话"), header);
    m_historyButton->setCursor(Qt::PointingHandCursor);
    header->actionsLayout()->addWidget(tag, 0, Qt::AlignVCenter);
    header->actionsLayout()->addWidget(m_historyButton);
    connect(m_historyButton, &QPushButton::clicked, this, &AiView::openHistory);
    m_assessmentHistory = new QPushButton(QStringLiteral("历史体检"), header);
    m_assessmentHistory->setCursor(Qt::PointingHandCursor);
    header->actionsLayout()->addWidget(m_assessmentHistory);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    column->addWidget(header);
    column->addWidget(buildChatCard(), 1);

    ChatConversation* conversation = m_conversation;
    connect(conversation, &ChatConversation::messagesChanged, this, [this] {
        m_list->setMessages(m_conversation->messages());
        m_list->scrollToEnd();
    });
    connect(conversation, &ChatConversation::messageAppended, this, [this] {
        m_list->appendMessage(m_conversation->messages().last());
        m_list->scrollToEnd();
    });
    connect(conversation, &ChatConversation::sendingChanged, this, [this](bool sending) {
        // A turn only starts once its message is in the chat: the field has been sent.
        if (sending)
            m_composer->clear();
        m_composer->setSending(sending);
        m_list->setThinking(sending);
        m_list->scrollToEnd();
    });
    connect(conversation, &ChatConversation::chatShown, m_list, &ChatMessageList::scrollToEnd);
    connect(conversation, &ChatConversation::sessionsChanged, this, &AiView::refreshHistory);
    connect(conversation, &ChatConversation::historyWanted, this, &AiView::openHistory);
    connect(conversation, &ChatConversation::sessionOpened, this, [this] {
        if (m_historyDialog)
            m_historyDialog->closeModal();
    });
    connect(m_fill, &AssistantDraftFill::runningChanged, this, &AiView::refreshRecognizeButton);
}

AiView::~AiView() = default;

ChatHistoryDialog* AiView::historyDialog() const {
    return m_historyDialog;
}

QWidget* AiView::buildChatCard() {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("chatCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(card);
    toolbar->setObjectName(QStringLiteral("chatToolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(24, 6, 20, 6);
    tools->setSpacing(12);
    m_chatTab = new QPushButton(QStringLiteral("AI对话 / 智能开方"), toolbar);
    m_assessmentTab = new QPushButton(QStringLiteral("AI体检"), toolbar);
    for (QPushButton* tab : {m_chatTab, m_assessmentTab}) {
        tab->setObjectName(QStringLiteral("chatTab"));
        tab->setCheckable(true);
        tab->setFocusPolicy(Qt::NoFocus);
        tab->setCursor(Qt::PointingHandCursor);
    }
    m_chatTab->setChecked(true);
    m_new = new QPushButton(QStringLiteral("新对话"), toolbar);
    m_new->setCursor(Qt::PointingHandCursor);
    m_recognize = new QPushButton(QStringLiteral("AI识方"), toolbar);
    m_recognize->setProperty("variant", QStringLiteral("primary"));
    m_recognize->setCursor(Qt::PointingHandCursor);
    tools->addWidget(m_chatTab);
    tools->addWidget(m_assessmentTab);
    tools->addStretch(1);
    tools->addWidget(m_new);
    tools->addWidget(m_recognize);
    connect(m_chatTab, &QPushButton::clicked, this, [this] { showAssessment(false); });
    connect(m_assessmentTab, &QPushButton::clicked, this, [this] { showAssessment(true); });
    connect(m_new, &QPushButton::clicked, this, [this] {
        showAssessment(false);
        m_conversation->startNew();
    });
    connect(m_recognize, &QPushButton::clicked, this, [this] { recognize(); });

    m_list = new ChatMessageList(card);
    m_composer = new ChatComposer(card);
    connect(m_list, &ChatMessageList::quickQuestionChosen, this,
            [this](const QString& text) { m_conversation->send(text); });
    connect(m_composer, &ChatComposer::sendRequested, this,
            [this](const QString& text) { m_conversation->send(text); });
    connect(m_list, &ChatMessageList::draftRequested, this,
            [this](const QJsonObject& draft) { m_fill->loadDraft(draft); });

    auto* chat = new QWidget(card);
    auto* chatColumn = new QVBoxLayout(chat);
    chatColumn->setContentsMargins(0, 0, 0, 0);
    chatColumn->setSpacing(0);
    chatColumn->addWidget(m_list, 1);
    chatColumn->addWidget(m_composer);
    m_assessment = new ConstitutionPanel(m_context, card);
    connect(m_assessmentHistory, &QPushButton::clicked, m_assessment,
            &ConstitutionPanel::openHistory);
    m_tabs = new QStackedWidget(card);
    m_tabs->addWidget(chat);
    m_tabs->addWidget(m_assessment);

    column->addWidget(toolbar);
    column->addWidget(m_tabs, 1);
    return card;
}

void AiView::showAssessment(bool shown) {
    m_chatTab->setChecked(!shown);
    m_assessmentTab->setChecked(shown);
    m_tabs->setCurrentIndex(shown ? 1 : 0);
}

void AiView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    DraftStore& drafts = m_context.app.prescription();
    if (drafts.state().pharmacies.isEmpty())
        drafts.loadPharmacies();
    if (drafts.state().dosageForms.isEmpty())
        drafts.loadDosageForms();
    m_conversation->loadSessions(true);
}

void AiView::openHistory() {
    if (!m_historyDialog) {
        m_historyDialog = m_dialogs.keep(new ChatHistoryDialog(m_context.app.clock(), window()));
        connect(m_historyDialog, &ChatHistoryDialog::sessionChosen, this,
                [this](qint64 id) { m_conversation->openSession(id); });
        connect(m_historyDialog, &ChatHistoryDialog::deleteRequested, this,
                [this](qint64 id) { m_conversation->deleteSession(id); });
    }
    refreshHistory();
    m_historyDialog->open();
    m_conversation->loadSessions(true);
}

void AiView::refreshHistory() {
    if (m_historyDialog)
        m_historyDialog->showSessions(m_conversation->sessions(), m_conversation->total(),
                                      m_conversation->currentSessionId(),
                                      m_conversation->loadingSessions());
}

void AiView::refreshRecognizeButton() {
    m_recognize->setEnabled(!m_fill->running() && !(m_recognition && m_recognition->busy()));
}

// Refused by the flow itself while a recognition or a fill runs.
QCoro::Task<> AiView::recognize() {
    if (!m_recognition) {
        m_recognition = new AssistantRecognition(m_context, *m_fill, *m_chooser, this);
        connect(m_recognition, &AssistantRecognition::busyChanged, this,
                &AiView::refreshRecognizeButton);
    }
    return m_recognition->run();
}

void registerAiViews(ViewRegistry& registry) {
    registry.add(routeNames::ai, [](const ViewContext& context, const RouteLocation&,
                                    QWidget* parent) { return new AiView(context, parent); });
}

} // namespace hc
