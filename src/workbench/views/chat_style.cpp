#include "workbench/views/chat_style.h"
#include "ui/plain_label.h"

#include <QLabel>
#include <QWidget>

namespace hc {

namespace {

const char* const styleSheet = R"(
#chatCard { background: #FFFFFF; border: 1px solid #E9ECEF; border-radius: 12px; }
#chatToolbar { border-bottom: 1px solid #EEF0F2; }
#chatTab { background: transparent; border: none; border-bottom: 2px solid transparent; border-radius: 0; padding: 8px 2px; font-size: 14px; color: #5C646E; }
#chatTab:checked { color: #1F8A65; font-weight: 600; border-bottom-color: #1F8A65; }
#aiTag { background: #E7F4EE; color: #1F8A65; border-radius: 4px; padding: 1px 8px; font-size: 12px; font-weight: 600; }
#chatScroll, #chatViewport, #chatContent { background: #FFFFFF; border: none; }
#chatAvatar { border-radius: 16px; background: #E7F4EE; }
#chatAvatar[role="user"] { background: #E9F1FC; }
#chatBubble { background: #F7F8FA; border: 1px solid #EEF0F2; border-radius: 10px; }
#chatBubble[role="user"] { background: #1F8A65; border-color: #1F8A65; }
#chatBubble[tone="error"] { background: #FCECEC; border-color: #F4CFCF; }
#chatText { color: #1F2329; font-size: 14px; }
#chatBubble[role="user"] #chatText { color: #FFFFFF; }
#chatHerbTitle { color: #5C646E; font-size: 12px; font-weight: 600; }
#chatHerbChip { background: #E7F4EE; color: #1F8A65; border-radius: 11px; padding: 2px 10px; font-size: 12px; }
#chatHerbChip[missing="true"] { background: #FDF4E4; color: #D98B1A; }
#chatMissing { color: #D98B1A; font-size: 12px; }
#welcomeTitle { font-size: 18px; font-weight: 600; color: #1F2329; }
#welcomeText { font-size: 13px; color: #5C646E; }
#quickQuestion { background: #F7F8FA; border: 1px solid #E4E7EB; border-radius: 8px; padding: 10px 14px; text-align: left; color: #1F2329; }
#quickQuestion:hover { border-color: #1F8A65; color: #1F8A65; background: #F6FBF8; }
#thinkingText { color: #5C646E; font-size: 13px; }
#composer { border-top: 1px solid #EEF0F2; }
#composerInput { border-radius: 10px; padding: 8px 12px; }
#sendButton { background: #1F8A65; border: none; border-radius: 18px; }
#sendButton:hover { background: #187555; }
#sendButton:disabled { background: #B4D9CA; }
#historyRow { background: #FFFFFF; border: 1px solid #E4E7EB; border-radius: 8px; }
#historyRow:hover, #historyRow:focus { border-color: #1F8A65; }
#historyRow[current="true"] { background: #F6FBF8; border-color: #1F8A65; }
#historyTitle { font-size: 14px; font-weight: 600; color: #1F2329; }
#historySummary { font-size: 13px; color: #5C646E; }
#historyMeta { font-size: 12px; color: #8F959E; }
#historyDelete { border: none; background: transparent; border-radius: 6px; padding: 4px; }
#historyDelete:hover { background: #FCECEC; }
#historyEmpty { color: #8F959E; font-size: 13px; }
)";

} // namespace

void applyChatStyle(QWidget* root) {
    root->setStyleSheet(QString::fromUtf8(styleSheet));
}

QLabel* chatTextLabel(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* label = plainLabel(text, objectName, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

} // namespace hc
