#include "settings/views/close_button_dialog.h"

#include "window/views/close_behavior_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

CloseButtonDialog::CloseButtonDialog(CloseSettings& settings, QWidget* host)
    : BaseModal(host), m_settings(settings),
      m_tray(new ChoiceCard(QStringLiteral("最小化到系统托盘"),
                            QStringLiteral("仍在后台运行，可从托盘图标恢复"))),
      m_exit(new ChoiceCard(QStringLiteral("直接退出程序"),
                            QStringLiteral("退出后未提交的处方草稿将丢失"))),
      m_confirm(new QCheckBox(QStringLiteral("退出前再次确认"))),
      m_hint(new QLabel(QStringLiteral("当前尚未保存偏好：点击关闭时会先询问一次。"))),
      m_reset(new QPushButton(QStringLiteral("恢复为每次询问"))),
      m_cancel(new QPushButton(QStringLiteral("取消"))),
      m_save(new QPushButton(QStringLiteral("保存"))) {
    setTitle(QStringLiteral("关闭按钮行为"));
    setSubtitle(QStringLiteral("点击窗口右上角“关闭”时的默认处理"));
    setPanelWidth(460);
    for (ChoiceCard* choice : {m_tray, m_exit}) {
        choice->setMark(ChoiceCard::Mark::Tick);
        bodyLayout()->addWidget(choice);
    }
    bodyLayout()->addWidget(m_confirm);
    m_hint->setObjectName(QStringLiteral("closePreferenceHint"));
    m_hint->setWordWrap(true);
    bodyLayout()->addWidget(m_hint);
    connect(m_tray, &ChoiceCard::chosen, this, [this] { select(CloseBehavior::Tray); });
    connect(m_exit, &ChoiceCard::chosen, this, [this] { select(CloseBehavior::Exit); });

    m_reset->setProperty("variant", QStringLiteral("text"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    footerLayout()->addWidget(m_reset);
    footerLayout()->addStretch(1);
    for (QPushButton* button : {m_reset, m_cancel, m_save})
        button->setCursor(Qt::PointingHandCursor);
    for (QPushButton* button : {m_cancel, m_save}) {
        button->setMinimumWidth(88);
        footerLayout()->addWidget(button);
    }
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_settings.reset();
        closeModal();
        Q_EMIT preferenceChanged();
    });
    connect(m_cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The box's value is kept even while the tray is chosen and the box is hidden.
        m_settings.save(m_selected, m_confirm->isChecked());
        closeModal();
        Q_EMIT preferenceChanged();
    });
}

void CloseButtonDialog::openOnStored() {
    const CloseSettings::Snapshot stored = m_settings.get();
    select(stored.behavior.value_or(CloseBehavior::Tray));
    m_confirm->setChecked(stored.exitConfirm);
    m_hint->setVisible(!stored.behavior);
    m_reset->setVisible(stored.behavior.has_value());
    open();
}

void CloseButtonDialog::select(CloseBehavior behavior) {
    m_selected = behavior;
    m_tray->setSelected(behavior == CloseBehavior::Tray);
    m_exit->setSelected(behavior == CloseBehavior::Exit);
    m_confirm->setVisible(behavior == CloseBehavior::Exit);
}

} // namespace hc
