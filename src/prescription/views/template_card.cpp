#include "prescription/views/template_card.h"

#include "prescription/views/template_style.h"
#include "ui/clamped_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

qint64 templateHerbCount(const PrescriptionTemplate& tpl) {
    return tpl.items.isEmpty() ? tpl.itemCount : tpl.items.size();
}

QString templateTitle(const PrescriptionTemplate& tpl) {
    return tpl.title.isEmpty() ? tpl.name : tpl.title;
}

namespace {

QPushButton* actionButton(const QString& text, const QString& variant, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("variant", variant);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

TemplateCard::TemplateCard(const PrescriptionTemplate& tpl, QWidget* parent)
    : QFrame(parent), m_template(tpl) {
    setObjectName(QStringLiteral("tplCard"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(templateTitle(tpl));
    setMinimumHeight(172);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 14);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* title = plainLabel(templateTitle(tpl), QStringLiteral("tplCardTitle"), this);
    title->setMinimumWidth(40);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title, 1);
    top->addWidget(makeTag(tpl.isSystem ? QStringLiteral("系统") : QStringLiteral("个人"),
                           tpl.isSystem ? QStringLiteral("system") : QStringLiteral("personal"),
                           this));
    column->addLayout(top);

    column->addWidget(plainLabel(QStringLiteral("%1味药材").arg(templateHerbCount(tpl)),
                                 QStringLiteral("tplMeta"), this));
    auto* description = new ClampedLabel(3, this);
    description->setObjectName(QStringLiteral("tplDescription"));
    description->setText(tpl.description);
    column->addWidget(description);
    column->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    if (tpl.isSystem) {
        auto* apply = actionButton(QStringLiteral("使用"), QStringLiteral("primary"), this);
        connect(apply, &QPushButton::clicked, this, &TemplateCard::applyClicked);
        actions->addWidget(apply);
    } else {
        auto* edit = actionButton(QStringLiteral("编辑"), QString(), this);
        auto* remove = actionButton(QStringLiteral("删除"), QString(), this);
        remove->setProperty("tone", QStringLiteral("danger"));
        connect(edit, &QPushButton::clicked, this, &TemplateCard::editClicked);
        connect(remove, &QPushButton::clicked, this, &TemplateCard::deleteClicked);
        actions->addWidget(edit);
        actions->addWidget(remove);
    }
    column->addLayout(actions);
}

void TemplateCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT opened();
    QFrame::mouseReleaseEvent(event);
}

void TemplateCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        Q_EMIT opened();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace hc
