#pragma once

#include "workbench/assistant_records.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace hc {

class AiChatHistoryService;
class ChatTurns;
class Clock;
class DraftStore;
class Feedback;

// The assistant page's chat: the messages of the open conversation, the saved conversations and
// the turn in flight. A new or reopened conversation starts a new generation, so that a late
// answer of the one left behind is not shown in it. The turn itself runs in `ChatTurns`, which
// outlives the page: it is saved where it was asked even when the page has closed.
class ChatConversation : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSavedSessions = 30;

    ChatConversation(ChatTurns& turns, AiChatHistoryService& history, DraftStore& drafts,
                     Feedback& feedback, const Clock& clock, QObject* parent = nullptr);

    const QList<ChatMessage>& messages() const { return m_messages; }
    std::optional<qint64> currentSessionId() const { return m_sessionId; }
    const QString& summary() const { return m_summary; }
    const QList<ChatSession>& sessions() const { return m_sessions; }
    qint64 total() const { return m_total; }
    bool sending() const { return m_sending; }
    bool loadingSessions() const { return m_loadingSessions; }

    QCoro::Task<> loadSessions(bool silent);
    // "新对话": refused while the saved list is full.
    void startNew();
    // Sends the text (trimmed); ignored when blank or while a turn runs.
    QCoro::Task<> send(QString text);
    QCoro::Task<> openSession(qint64 id);
    QCoro::Task<> deleteSession(qint64 id);

Q_SIGNALS:
    void messagesChanged();
    void messageAppended();
    void sendingChanged(bool sending);
    void sessionsChanged();
    // The chat tab should show, scrolled to the end.
    void chatShown();
    // The saved list is full: the history dialog should open.
    void historyWanted();
    // An opened conversation replaced the messages: the history dialog may close.
    void sessionOpened();

private:
    bool refuseWhenFull();
    void resetConversation();
    void rememberSession(const ChatSession& session);
    QString nextLocalId(const QString& role);

    ChatTurns& m_turns;
    AiChatHistoryService& m_history;
    DraftStore& m_drafts;
    Feedback& m_feedback;
    const Clock& m_clock;
    QList<ChatMessage> m_messages;
    std::optional<qint64> m_sessionId;
    QString m_summary;
    QList<ChatSession> m_sessions;
    qint64 m_total = 0;
    bool m_sending = false;
    bool m_loadingSessions = false;
    quint64 m_generation = 0;
    quint64 m_localCounter = 0;
    // The newest opening of a saved conversation and the newest list request win; a list
    // answer asked for before the list changed here is asked for again.
    quint64 m_openRequests = 0;
    quint64 m_listRequests = 0;
    quint64 m_listChanges = 0;
};

} // namespace hc
