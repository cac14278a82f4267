#include "workbench/views/chat_message_widget.h"

#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "workbench/views/chat_style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

constexpr int avatarSize = 32;
constexpr int chipsPerRow = 4;

QLabel* avatar(bool assistant, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("chatAvatar"));
    label->setProperty("role", assistant ? QStringLiteral("assistant") : QStringLiteral("user"));
    label->setFixedSize(avatarSize, avatarSize);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(svgPixmap(assistant ? QStringLiteral("ai") : QStringLiteral("user"),
                               assistant ? theme::primary : theme::info, 18,
                               label->devicePixelRatioF()));
    label->setAccessibleName(assistant ? QStringLiteral("AI助手") : QStringLiteral("我"));
    return label;
}

QLabel* chip(const AssistantHerb& herb, bool missing, QWidget* parent) {
    const QString label = herb.dosageLabel();
    auto* chip = new QLabel(parent);
    chip->setObjectName(QStringLiteral("chatHerbChip"));
    chip->setProperty("missing", missing);
    chip->setTextFormat(Qt::PlainText);
    chip->setText(herb.shownName() + (label.isEmpty() ? QString() : u' ' + label));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

} // namespace

ChatMessageWidget::ChatMessageWidget(const ChatMessage& message, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("chatMessage"));
    const bool assistant = message.isAssistant();
    const QString role = assistant ? QStringLiteral("assistant") : QStringLiteral("user");

    m_bubble = new QFrame(this);
    m_bubble->setObjectName(QStringLiteral("chatBubble"));
    m_bubble->setProperty("role", role);
    if (message.response && message.response->type == AssistantResponse::Type::Error)
        m_bubble->setProperty("tone", QStringLiteral("error"));
    auto* bubbleColumn = new QVBoxLayout(m_bubble);
    bubbleColumn->setContentsMargins(14, 10, 14, 10);
    bubbleColumn->setSpacing(10);
    m_text = chatTextLabel(message.text, QStringLiteral("chatText"), m_bubble);
    bubbleColumn->addWidget(m_text);

    auto* content = new QVBoxLayout;
    content->setSpacing(8);
    content->addWidget(m_bubble, 0, assistant ? Qt::AlignLeft : Qt::AlignRight);
    if (assistant && message.response) {
        if (QWidget* herbs = buildHerbs(*message.response, this))
            content->addWidget(herbs); // the full width, so that the missing names wrap, not clip
        if (message.response->offersDraft()) {
            const bool matched = message.response->type == AssistantResponse::Type::TemplateMatch;
            m_draftButton = new QPushButton(
                matched ? QStringLiteral("立即开方") : QStringLiteral("生成并开方"), this);
            m_draftButton->setProperty("variant", QStringLiteral("primary"));
            m_draftButton->setCursor(Qt::PointingHandCursor);
            const QJsonObject draft = *message.response->prescriptionDraft;
            connect(m_draftButton, &QPushButton::clicked, this,
                    [this, draft] { Q_EMIT draftRequested(draft); });
            content->addWidget(m_draftButton, 0, Qt::AlignLeft);
        }
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel* face = avatar(assistant, this);
    if (assistant) {
        row->addWidget(face, 0, Qt::AlignTop);
        row->addLayout(content, 1);
    } else {
        row->addLayout(content, 1);
        row->addWidget(face, 0, Qt::AlignTop);
    }
}

QWidget* ChatMessageWidget::buildHerbs(const AssistantResponse& response, QWidget* parent) {
    const QList<AssistantHerb>& shown =
        response.supportedHerbs.isEmpty() ? response.herbs : response.supportedHerbs;
    if (shown.isEmpty() && response.missingHerbs.isEmpty())
        return nullptr;
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("药材组成"), block);
    title->setObjectName(QStringLiteral("chatHerbTitle"));
    column->addWidget(title);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    int index = 0;
    for (const AssistantHerb& herb : shown) {
        grid->addWidget(chip(herb, false, block), index / chipsPerRow, index % chipsPerRow,
                        Qt::AlignLeft);
        ++index;
    }
    grid->setColumnStretch(chipsPerRow, 1);
    column->addLayout(grid);
    if (!response.missingHerbs.isEmpty()) {
        QStringList names;
        for (const AssistantHerb& herb : response.missingHerbs)
            names.append(herb.shownName());
        column->addWidget(chatTextLabel(QStringLiteral("未匹配：") + names.join(u'、'),
                                        QStringLiteral("chatMissing"), block));
    }
    return block;
}

void ChatMessageWidget::setBubbleWidth(int width) {
    constexpr int bubblePadding = 30; // the bubble's margins and border
    m_widestText = std::max(160, width) - bubblePadding;
    fitText();
}

void ChatMessageWidget::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    fitText(); // the style sheet's font is known by now
}

// The text takes its natural width up to the widest allowed; the layout then asks the label for
// its height at that width, so long answers wrap instead of being cut.
void ChatMessageWidget::fitText() {
    const QRect natural = m_text->fontMetrics().boundingRect(QRect(0, 0, m_widestText, 1 << 20),
                                                             Qt::TextWordWrap, m_text->text());
    m_text->setFixedWidth(std::min(m_widestText, natural.width() + 4));
}

} // namespace hc
