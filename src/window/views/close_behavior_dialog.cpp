/*
 * Builds the close-behaviour modal from two ChoiceCards, a remember box and two buttons. A card
 * emits chosen on click, Return, Enter or Space, and select() marks that card and unmarks the
 * other. Confirm closes and answers with the selection and the box state; Cancel and dismissal
 * answer with nothing. ask() resets the choice before opening.
 */
#include "window/views/close_behavior_dialog.h"

#include "ui/theme.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hc {

ChoiceCard::ChoiceCard(const QString& title, const QString& line, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("choiceCard"));
    // Strong focus lets the card take keyboard focus, so keyPressEvent can receive Return, Enter
    // and Space.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    // Lets the style sheet paint the card's background, including its selected look.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    // The 44 px left margin leaves room for the radio ring drawn from x 16 to 32.
    layout->setContentsMargins(44, 12, 14, 12);
    layout->setSpacing(3);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("choiceTitle"));
    heading->setTextFormat(Qt::PlainText);
    auto* detail = new QLabel(line, this);
    detail->setObjectName(QStringLiteral("choiceLine"));
    detail->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    layout->addWidget(detail);
}

void ChoiceCard::setMark(Mark mark) {
    m_mark = mark;
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    // With a tick, the wide margin moves to the right side where the tick is drawn: 16 left and 44
    // right instead of 44 and 14.
    box->setContentsMargins(mark == Mark::Tick ? 16 : 44, 12, mark == Mark::Tick ? 44 : 14, 12);
    update();
}

void ChoiceCard::setSelected(bool selected) {
    m_selected = selected;
    setProperty("selected", selected);
    // The style sheet only reads the new "selected" property when the widget is polished, so it is
    // unpolished and polished again.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ChoiceCard::mousePressEvent(QMouseEvent* event) {
    // Accepted so the press doesn't go on to the parent.
    event->accept();
    Q_EMIT chosen();
}

void ChoiceCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        event->accept();
        Q_EMIT chosen();
        return;
    }
    // Other keys keep the frame's default handling.
    QFrame::keyPressEvent(event);
}

void ChoiceCard::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_mark == Mark::Tick) {
        if (!m_selected)
            return;
        // An 18 px disc whose left edge is 34 px in from the right edge, centred vertically; the
        // tick inside it is a two-segment path.
        const QRectF disc(width() - 34, height() / 2.0 - 9, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::primary);
        p.drawEllipse(disc);
        QPainterPath tick;
        tick.moveTo(disc.left() + 5, disc.center().y());
        tick.lineTo(disc.left() + 8, disc.center().y() + 3);
        tick.lineTo(disc.right() - 4.5, disc.center().y() - 3.5);
        p.setPen(QPen(theme::surface, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        return;
    }
    // The radio mark on the left.
    const QRectF ring(16, height() / 2.0 - 8, 16, 16);
    // An unselected ring uses the strong border colour; a selected ring gets the primary colour
    // and an 8 px inner dot.
    p.setPen(QPen(m_selected ? theme::primary : theme::borderStrong, 1.5));
    p.setBrush(theme::surface);
    p.drawEllipse(ring);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme::primary);
        p.drawEllipse(ring.adjusted(4, 4, -4, -4));
    }
}

CloseBehaviorDialog::CloseBehaviorDialog(QWidget* host) : BaseModal(host) {
    setTitle(QStringLiteral("关闭行为设置"));
    setPanelWidth(460);
    // Clicking the backdrop does not dismiss this dialog.
    setMaskClosable(false);
    auto* prompt = new QLabel(QStringLiteral("请选择点击右上角关闭按钮时的默认行为"));
    prompt->setObjectName(QStringLiteral("dialogText"));
    bodyLayout()->addWidget(prompt);
    m_tray = new ChoiceCard(QStringLiteral("最小化到系统托盘"),
                            QStringLiteral("仍在后台运行，可从托盘图标恢复"));
    m_exit =
        new ChoiceCard(QStringLiteral("直接退出程序"), QStringLiteral("退出前可再次弹出确认提示"));
    bodyLayout()->addWidget(m_tray);
    bodyLayout()->addWidget(m_exit);
    m_remember = new QCheckBox(QStringLiteral("记住此选择"));
    bodyLayout()->addWidget(m_remember);
    connect(m_tray, &ChoiceCard::chosen, this, [this] { select(CloseBehavior::Tray); });
    connect(m_exit, &ChoiceCard::chosen, this, [this] { select(CloseBehavior::Exit); });

    m_cancel = new QPushButton(QStringLiteral("取消"));
    m_confirm = new QPushButton(QStringLiteral("确定"));
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    for (QPushButton* b : {m_cancel, m_confirm}) {
        b->setMinimumWidth(88);
        b->setCursor(Qt::PointingHandCursor);
        footerLayout()->addWidget(b);
    }
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The modal is shut before the answer goes out, so whatever the answer sets off starts
        // with the dialog already closed.
        closeModal();
        Q_EMIT answered(std::nullopt);
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        const BehaviorAnswer answer{m_selected, m_remember->isChecked()};
        closeModal();
        Q_EMIT answered(answer);
    });
    // A dismissal by the modal frame itself answers the same way as Cancel.
    connect(this, &BaseModal::dismissed, this, [this] { Q_EMIT answered(std::nullopt); });
}

void CloseBehaviorDialog::select(CloseBehavior behavior) {
    m_selected = behavior;
    m_tray->setSelected(behavior == CloseBehavior::Tray);
    m_exit->setSelected(behavior == CloseBehavior::Exit);
}

void CloseBehaviorDialog::ask() {
    // Each ask starts from the tray choice with remember ticked, whatever the last answer was.
    select(CloseBehavior::Tray);
    m_remember->setChecked(true);
    open();
}

} // namespace hc
