#pragma once

#include "core/async.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace hc {

enum class NoticeKind { Success, Error, Warning, Info };

struct Notice {
    NoticeKind kind = NoticeKind::Info;
    QString text;
    int durationMs = 0;
};

enum class ConfirmTone { Primary, Danger };
// How a confirmation ended: the doctor's confirm or cancel button, the doctor closing it without a
// choice (its close button, Escape, the backdrop), or the program taking it away (the session
// ended, the window went). Only the first two are the doctor's decision.
enum class ConfirmAnswer { Confirmed, Declined, Dismissed, Withdrawn };
enum class ConfirmIcon { Warning, Danger, Info, Logout, Refresh };

struct ConfirmOptions {
    QString title;
    QString content;
    QString confirmText = QStringLiteral("确定");
    QString cancelText = QStringLiteral("取消");
    ConfirmTone tone = ConfirmTone::Primary;
    ConfirmIcon icon = ConfirmIcon::Info;
    bool maskClosable = true;     // false: a press beside the dialog or Escape does not close it
    bool cancelIsDefault = false; // Enter and the first focus go to the cancel button
};

// The confirmation before removing something: "确认删除", a red "删除" and the given question.
ConfirmOptions deleteConfirmation(const QString& content);

// The feedback every screen uses: transient notices, one confirmation at a time and the busy
// overlay. It holds the requests; the feedback host in the window shows them and answers.
class Feedback : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultNoticeMs = 2600;
    static constexpr int errorNoticeMs = 3200;

    using QObject::QObject;

    // durationMs <= 0 picks the kind's own display time.
    void notify(NoticeKind kind, const QString& text, int durationMs = 0);
    void success(const QString& text, int durationMs = 0);
    void error(const QString& text, int durationMs = 0);
    void warning(const QString& text, int durationMs = 0);
    void info(const QString& text, int durationMs = 0);

    // True when the doctor confirms, false otherwise (cancelled, closed, taken away). While one
    // confirmation is open, another request yields false at once without showing anything.
    QCoro::Task<bool> askConfirm(ConfirmOptions options);
    // As askConfirm, for a question where closing it without a choice, or the program taking it
    // away, means something else than the cancel button. Refused (another one open, no host)
    // yields Withdrawn.
    QCoro::Task<ConfirmAnswer> askChoice(ConfirmOptions options);
    bool confirmOpen() const { return m_confirmOpen; }
    // The host's answer to the open confirmation.
    void answerConfirm(bool confirmed);
    // The doctor closed the open confirmation without a choice.
    void dismissConfirm();
    // The program takes the open confirmation away: nobody answered it.
    void withdrawConfirm();

    // Each showing gets a ticket; hiding with a ticket hides only that showing, so an older
    // piece of work ending cannot take down a newer one's overlay.
    quint64 showBusy(const QString& message);
    void hideBusy();
    void hideBusy(quint64 ticket);
    bool busy() const { return m_busy; }
    QString busyMessage() const { return m_busyMessage; }

    // The widget that shows the feedback; without one, notices go to the log only and
    // confirmations are refused.
    void attachHost(QObject* host);
    bool hasHost() const { return m_host != nullptr; }

Q_SIGNALS:
    void noticeRaised(const hc::Notice& notice);
    void confirmRequested(const hc::ConfirmOptions& options);
    void confirmClosed();
    void busyChanged(bool busy, const QString& message);

private:
    QObject* m_host = nullptr;
    void settleConfirm(ConfirmAnswer answer);

    bool m_confirmOpen = false;
    ConfirmAnswer m_confirmAnswer = ConfirmAnswer::Dismissed;
    Notifier m_confirmSettled;
    bool m_busy = false;
    QString m_busyMessage;
    quint64 m_busyTicket = 0;
};

// Shows the busy overlay for as long as it lives: however the waiting coroutine ends, and when
// the object the work belongs to is destroyed first, the overlay goes.
class BusyScope final {
public:
    BusyScope(Feedback& feedback, const QString& message, QObject* owner = nullptr);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Hides the overlay now, before the scope ends.
    void release();

private:
    QPointer<Feedback> m_feedback;
    QMetaObject::Connection m_ownerGone;
    quint64 m_ticket = 0;
};

} // namespace hc
