#include "workbench/views/chat_message_list.h"

#include "ui/spinner.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "workbench/views/chat_message_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace hc {

const QStringList& ChatMessageList::quickQuestions() {
    static const QStringList questions{QStringLiteral("帮我分析失眠多梦、心烦易怒的辨证思路"),
                                       QStringLiteral("帮我开一个黄连阿胶汤"),
                                       QStringLiteral("脾胃虚弱、纳差腹胀该怎么调理"),
                                       QStringLiteral("咳嗽痰多、胸闷气短如何辨证")};
    return questions;
}

ChatMessageList::ChatMessageList(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("chatScroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    viewport()->setObjectName(QStringLiteral("chatViewport"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("chatContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(24, 20, 24, 20);
    m_column->setSpacing(18);
    m_welcome = buildWelcome();
    m_thinking = buildThinking();
    m_column->addWidget(m_welcome);
    m_column->addWidget(m_thinking);
    m_column->addStretch(1);
    m_thinking->hide();
    setWidget(content);
}

QWidget* ChatMessageList::buildWelcome() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 40, 0, 0);
    column->setSpacing(10);
    auto* icon = new QLabel(page);
    icon->setFixedSize(56, 56);
    icon->setAlignment(Qt::AlignCenter);
    icon->setObjectName(QStringLiteral("chatAvatar"));
    icon->setStyleSheet(QStringLiteral("border-radius: 28px;"));
    icon->setPixmap(svgPixmap(QStringLiteral("ai"), theme::primary, 30, devicePixelRatioF()));
    auto* title = new QLabel(QStringLiteral("开始 AI 诊疗协作"), page);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    auto* text = new QLabel(
        QStringLiteral(
            "可直接咨询辨证思路，也可以输入“帮我开一个黄连阿胶汤”这类指令生成开方草稿。"),
        page);
    text->setObjectName(QStringLiteral("welcomeText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(text);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 16, 0, 0);
    grid->setSpacing(12);
    const QStringList& questions = quickQuestions();
    for (int i = 0; i < questions.size(); ++i) {
        auto* button = new QPushButton(questions[i], page);
        button->setObjectName(QStringLiteral("quickQuestion"));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(44);
        const QString question = questions[i];
        connect(button, &QPushButton::clicked, this,
                [this, question] { Q_EMIT quickQuestionChosen(question); });
        grid->addWidget(button, i / 2, i % 2);
        m_quick.append(button);
    }
    auto* holder = new QWidget(page);
    holder->setMaximumWidth(720);
    holder->setLayout(grid);
    column->addWidget(holder, 0, Qt::AlignHCenter);
    return page;
}

QWidget* ChatMessageList::buildThinking() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(42, 0, 0, 0);
    line->setSpacing(8);
    auto* spinner = new Spinner(16, row);
    spinner->setColor(theme::primary);
    auto* text = new QLabel(QStringLiteral("AI正在思考..."), row);
    text->setObjectName(QStringLiteral("thinkingText"));
    line->addWidget(spinner);
    line->addWidget(text);
    line->addStretch(1);
    row->setAccessibleName(QStringLiteral("AI正在思考..."));
    return row;
}

int ChatMessageList::bubbleWidth() const {
    return static_cast<int>(viewport()->width() * 0.72);
}

void ChatMessageList::refreshWelcome() {
    m_welcome->setVisible(m_widgets.isEmpty());
}

void ChatMessageList::setMessages(const QList<ChatMessage>& messages) {
    for (ChatMessageWidget* widget : std::as_const(m_widgets)) {
        widget->hide();
        widget->deleteLater();
    }
    m_widgets.clear();
    for (const ChatMessage& message : messages)
        appendMessage(message);
    refreshWelcome();
}

void ChatMessageList::appendMessage(const ChatMessage& message) {
    auto* row = new ChatMessageWidget(message, widget());
    row->setBubbleWidth(bubbleWidth());
    connect(row, &ChatMessageWidget::draftRequested, this, &ChatMessageList::draftRequested);
    // Messages go before the thinking row and the closing stretch.
    m_column->insertWidget(m_column->indexOf(m_thinking), row);
    row->show();
    m_widgets.append(row);
    refreshWelcome();
}

void ChatMessageList::setThinking(bool thinking) {
    m_thinking->setVisible(thinking);
}

void ChatMessageList::scrollToEnd() {
    // After the layout has taken the new rows in.
    QTimer::singleShot(0, this,
                       [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); });
}

void ChatMessageList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    const int width = bubbleWidth();
    for (ChatMessageWidget* widget : std::as_const(m_widgets))
        widget->setBubbleWidth(width);
}

} // namespace hc
