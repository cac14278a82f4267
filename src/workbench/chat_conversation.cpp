/*
 * Drives the assistant page's chat on top of ChatTurns and the history service. send builds a turn
 * request from the open messages, the summary and the draft's pharmacy, then waits on the turn's
 * notifier twice: first for the answer, then for the outcome of the save. Generation counters keep
 * a late answer or opened detail out of a chat that was reset or replaced since. Request counters
 * let only the newest list or open reply apply. Saved turns arrive through turnSaved in
 * rememberSession, which bumps m_listChanges so that an older list reply is fetched again instead
 * of applied.
 */
#include "workbench/chat_conversation.h"

#include "core/clock.h"
#include "core/feedback.h"
#include "prescription/draft_store.h"
#include "workbench/chat_history_service.h"
#include "workbench/chat_turns.h"

#include <QPointer>

#include <algorithm>

namespace hc {

ChatConversation::ChatConversation(ChatTurns& turns, AiChatHistoryService& history,
                                   DraftStore& drafts, Feedback& feedback, const Clock& clock,
                                   QObject* parent)
    : QObject(parent), m_turns(turns), m_history(history), m_drafts(drafts), m_feedback(feedback),
      m_clock(clock) {
    // Every saved turn belongs in the list, also one asked on a page that has closed since.
    connect(&turns, &ChatTurns::turnSaved, this, &ChatConversation::rememberSession);
}

QCoro::Task<> ChatConversation::loadSessions(bool silent) {
    // QPointer shows after each await whether this object was destroyed meanwhile.
    QPointer<ChatConversation> self(this);
    // Example: a load asked as request 4 with changes at 2 finds changes at 3 after a turn was
    // saved during the wait, so it asks again instead of applying.
    const quint64 request = ++m_listRequests;
    const quint64 changes = m_listChanges;
    m_loadingSessions = true;
    Q_EMIT sessionsChanged();
    const Result<ChatSessionPage> page = co_await m_history.getSessions();
    // A newer load has taken over and will clear the loading flag itself.
    if (!self || request != m_listRequests)
        co_return;
    if (changes != m_listChanges) {
        // Asked for before a turn was saved or a conversation deleted here: it may lack one or
        // count one too many.
        co_await loadSessions(silent);
        co_return;
    }
    m_loadingSessions = false;
    if (page) {
        m_sessions = page.value().items;
        m_total = page.value().total;
    } else if (!silent) {
        m_feedback.error(QStringLiteral("加载历史对话失败：%1").arg(page.error()));
    }
    Q_EMIT sessionsChanged();
}

bool ChatConversation::refuseWhenFull() {
    // m_total is the service's count as last loaded, adjusted here by saves and deletes; at 30 or
    // more the action is refused.
    if (m_total < maxSavedSessions)
        return false;
    m_feedback.error(QStringLiteral("历史对话已经满了，请先清理后继续"));
    Q_EMIT historyWanted();
    return true;
}

void ChatConversation::resetConversation() {
    // Bumping the generation makes a pending send or open leave this chat alone when its reply
    // arrives.
    ++m_generation;
    m_messages.clear();
    m_sessionId.reset();
    m_summary.clear();
    Q_EMIT messagesChanged();
}

void ChatConversation::startNew() {
    if (refuseWhenFull())
        return;
    resetConversation();
    Q_EMIT chatShown();
}

QString ChatConversation::nextLocalId(const QString& role) {
    return localMessageId(role, m_clock.nowMs(), ++m_localCounter);
}

QCoro::Task<> ChatConversation::send(QString text) {
    text = text.trimmed();
    if (text.isEmpty() || m_sending)
        co_return;
    // Only a turn that would start a new conversation is refused; a turn in an open conversation
    // adds none.
    if (!m_sessionId && refuseWhenFull())
        co_return;
    QPointer<ChatConversation> self(this);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs());
    ChatMessage user;
    user.id = nextLocalId(QStringLiteral("user"));
    user.sessionId = m_sessionId;
    user.role = ChatMessage::Role::User;
    user.text = text;
    user.createdAt = now;
    ChatTurnRequest request;
    request.user = user;
    request.history = m_messages;
    request.summary = m_summary;
    // The user message took counter n and the answer gets n+1, so the two local ids differ even
    // within one millisecond.
    request.answerCounter = ++m_localCounter;
    const DraftState& draft = m_drafts.state();
    // The selected pharmacy wins, else the first listed one, else the request keeps a default
    // AgentPharmacy.
    if (draft.selectedPharmacy) {
        request.pharmacy = {draft.selectedPharmacy->id, draft.selectedPharmacy->name};
    } else if (!draft.pharmacies.isEmpty()) {
        request.pharmacy = {draft.pharmacies.first().id, draft.pharmacies.first().name};
    }
    m_messages.append(user);
    m_sending = true;
    Q_EMIT messageAppended();
    Q_EMIT sendingChanged(true);
    Q_EMIT chatShown();
    // Taken after appending the user message; a later reset or open changes it and keeps this
    // turn's answer out.
    const quint64 generation = m_generation;

    const std::shared_ptr<ChatTurn> turn = m_turns.start(std::move(request), m_feedback);
    // The loop re-checks the field after each emission, because progressed fires once for the
    // answer and once for the save.
    while (!turn->answer)
        co_await nextEmission(&turn->progressed, &Notifier::fired);
    // The turn goes on in ChatTurns even when this object is gone.
    if (!self)
        co_return;
    if (generation == m_generation) {
        m_messages.append(*turn->answer);
        Q_EMIT messageAppended();
    }

    while (!turn->saved)
        co_await nextEmission(&turn->progressed, &Notifier::fired);
    if (!self)
        co_return;
    // The list heard of the saved conversation already; the chat takes it as its own.
    if (*turn->saved && generation == m_generation) {
        const ChatSession& session = turn->saved->value().session;
        // A saved session without a positive id leaves the chat without one, so the next send
        // starts a new conversation.
        m_sessionId = session.id > 0 ? std::optional<qint64>(session.id) : std::nullopt;
        m_summary = session.summary;
    }
    // Cleared whatever the save outcome or generation, so sending is never left blocked.
    m_sending = false;
    Q_EMIT sendingChanged(false);
}

void ChatConversation::rememberSession(const ChatSession& session) {
    // Makes any list reply still in flight be fetched again.
    ++m_listChanges;
    const auto known = std::find_if(m_sessions.begin(), m_sessions.end(),
                                    [&](const ChatSession& s) { return s.id == session.id; });
    const bool wasListed = known != m_sessions.end();
    if (wasListed)
        m_sessions.erase(known);
    // Prepending before the stable sort puts this session ahead of others with the same
    // lastMessageAt.
    m_sessions.prepend(session);
    std::stable_sort(m_sessions.begin(), m_sessions.end(),
                     [](const ChatSession& a, const ChatSession& b) {
                         return a.lastMessageAt > b.lastMessageAt;
                     });
    if (!wasListed)
        ++m_total;
    Q_EMIT sessionsChanged();
}

QCoro::Task<> ChatConversation::openSession(qint64 id) {
    QPointer<ChatConversation> self(this);
    const quint64 request = ++m_openRequests;
    const quint64 generation = m_generation;
    const Result<ChatSessionDetail> detail = co_await m_history.getSessionDetail(id);
    // Another conversation was opened, started or deleted meanwhile: that one stays.
    if (!self || request != m_openRequests || generation != m_generation)
        co_return;
    if (!detail) {
        m_feedback.error(QStringLiteral("加载历史对话失败：%1").arg(detail.error()));
        co_return;
    }
    // A send still waiting for its answer no longer belongs to the chat shown now.
    ++m_generation;
    const ChatSession& session = detail.value().session;
    // Falls back to the requested id when the detail's session has no positive id.
    m_sessionId = session.id > 0 ? session.id : id;
    m_summary = session.summary;
    m_messages = detail.value().messages;
    Q_EMIT messagesChanged();
    Q_EMIT sessionOpened();
    Q_EMIT chatShown();
}

QCoro::Task<> ChatConversation::deleteSession(qint64 id) {
    QPointer<ChatConversation> self(this);
    const Status removed = co_await m_history.deleteSession(id);
    if (!self)
        co_return;
    if (!removed) {
        m_feedback.error(QStringLiteral("删除对话失败：%1").arg(removed.error()));
        co_return;
    }
    // Makes a list reply still in flight be fetched again instead of bringing the conversation
    // back.
    ++m_listChanges;
    // Counted once: a second answer for the same conversation finds it gone from the list.
    if (m_sessions.removeIf([id](const ChatSession& session) { return session.id == id; }) > 0)
        m_total = std::max<qint64>(0, m_total - 1);
    Q_EMIT sessionsChanged();
    // Deleting the open conversation empties the chat.
    if (m_sessionId == id)
        resetConversation();
    m_feedback.success(QStringLiteral("对话已删除"));
}

} // namespace hc
