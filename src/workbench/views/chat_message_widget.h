#pragma once

#include "workbench/assistant_records.h"

#include <QFrame>
#include <QJsonObject>

class QLabel;
class QPushButton;

namespace hc {

// One message of the chat: the avatar and a bubble with the selectable text; under an assistant
// answer the herbs it named and, for a draft, the button that loads it.
class ChatMessageWidget : public QFrame {
    Q_OBJECT
public:
    explicit ChatMessageWidget(const ChatMessage& message, QWidget* parent = nullptr);

    // The widest the bubble may grow, so that long answers wrap.
    void setBubbleWidth(int width);
    QLabel* textLabel() const { return m_text; }
    QPushButton* draftButton() const { return m_draftButton; }

Q_SIGNALS:
    void draftRequested(const QJsonObject& draft);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitText();
    QWidget* buildHerbs(const AssistantResponse& response, QWidget* parent);

    QFrame* m_bubble;
    QLabel* m_text;
    QPushButton* m_draftButton = nullptr;
    int m_widestText = 480;
};

} // namespace hc
