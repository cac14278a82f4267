#pragma once

#include "ui/base_modal.h"
#include "workbench/assistant_records.h"

#include <QFrame>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace hc {

class Clock;

// One saved conversation: opens by click, Enter or Space; its delete button does not open it.
class ChatHistoryRow : public QFrame {
    Q_OBJECT
public:
    ChatHistoryRow(const ChatSession& session, bool current, const QDateTime& now,
                   QWidget* parent = nullptr);

    qint64 sessionId() const { return m_id; }
    QToolButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    void activated(qint64 id);
    void deleteRequested(qint64 id);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qint64 m_id;
    QToolButton* m_delete;
};

// "历史对话": the saved conversations, the current one highlighted.
class ChatHistoryDialog : public BaseModal {
    Q_OBJECT
public:
    static constexpr int maxPanelHeight = 600;

    ChatHistoryDialog(const Clock& clock, QWidget* host);

    void showSessions(const QList<ChatSession>& sessions, qint64 total,
                      std::optional<qint64> current, bool loading);
    QList<ChatHistoryRow*> rows() const { return m_rows; }
    QLabel* emptyLabel() const { return m_empty; }

Q_SIGNALS:
    void sessionChosen(qint64 id);
    void deleteRequested(qint64 id);

protected:
    void fitToHost() override;

private:
    const Clock& m_clock;
    QVBoxLayout* m_list;
    QLabel* m_empty;
    QWidget* m_loading;
    QList<ChatHistoryRow*> m_rows;
};

} // namespace hc
