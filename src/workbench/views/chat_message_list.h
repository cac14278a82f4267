#pragma once

#include "workbench/assistant_records.h"

#include <QJsonObject>
#include <QScrollArea>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace hc {

class ChatMessageWidget;

// The conversation as a column of message widgets that scrolls, with the welcome and its quick
// questions while there are no messages and "AI正在思考..." while an answer is awaited.
class ChatMessageList : public QScrollArea {
    Q_OBJECT
public:
    static const QStringList& quickQuestions();

    explicit ChatMessageList(QWidget* parent = nullptr);

    void setMessages(const QList<ChatMessage>& messages);
    void appendMessage(const ChatMessage& message);
    void setThinking(bool thinking);
    void scrollToEnd();

    QList<ChatMessageWidget*> messageWidgets() const { return m_widgets; }
    QWidget* welcome() const { return m_welcome; }
    QWidget* thinking() const { return m_thinking; }
    QList<QPushButton*> quickButtons() const { return m_quick; }

Q_SIGNALS:
    void quickQuestionChosen(const QString& text);
    void draftRequested(const QJsonObject& draft);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildWelcome();
    QWidget* buildThinking();
    int bubbleWidth() const;
    void refreshWelcome();

    QVBoxLayout* m_column;
    QWidget* m_welcome;
    QWidget* m_thinking;
    QList<QPushButton*> m_quick;
    QList<ChatMessageWidget*> m_widgets;
};

} // namespace hc
