/*
 * Builds the exit confirmation modal: a danger icon, the question, a draft warning that can be
 * hidden, a don't-ask box, and Cancel and Exit buttons. Both buttons go through answer(), which
 * reads the box, closes the modal and emits. A dismissal emits a non-exit answer that still
 * carries the box.
 */
#include "window/views/exit_confirm_dialog.h"

#include "ui/confirm_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

ExitConfirmDialog::ExitConfirmDialog(QWidget* host) : BaseModal(host) {
    setTitle(QStringLiteral("确认退出"));
    setPanelWidth(400);
    setMaskClosable(false);
    iconLayout()->addWidget(makeIconBadge(confirmIcon(ConfirmIcon::Danger), panel()), 0,
                            Qt::AlignTop);
    // The 76 px left margin keeps the text clear of the icon column.
    bodyLayout()->setContentsMargins(76, 0, 24, 8);
    auto* question = new QLabel(QStringLiteral("确定要退出程序吗？"));
    question->setObjectName(QStringLiteral("dialogText"));
    bodyLayout()->addWidget(question);
    m_draftWarning = new QLabel(QStringLiteral("当前有尚未提交的处方草稿，退出后将丢失。"));
    m_draftWarning->setObjectName(QStringLiteral("draftWarning"));
    m_draftWarning->setWordWrap(true);
    bodyLayout()->addWidget(m_draftWarning);
    m_dontAsk = new QCheckBox(QStringLiteral("不再提示"));
    bodyLayout()->addWidget(m_dontAsk);

    m_cancel = new QPushButton(QStringLiteral("取消"));
    m_exit = new QPushButton(QStringLiteral("退出"));
    m_exit->setProperty("variant", QStringLiteral("danger"));
    for (QPushButton* b : {m_cancel, m_exit}) {
        b->setMinimumWidth(88);
        b->setCursor(Qt::PointingHandCursor);
        footerLayout()->addWidget(b);
    }
    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(m_exit, &QPushButton::clicked, this, [this] { answer(true); });
    connect(this, &BaseModal::dismissed, this, [this] {
        // The box state travels even without an exit; the close flow only acts on it when the
        // answer is to exit.
        Q_EMIT answered(ExitAnswer{false, m_dontAsk->isChecked()});
    });
}

void ExitConfirmDialog::ask(bool hasDraft) {
    m_draftWarning->setVisible(hasDraft);
    // Cleared on each ask, so a tick left from a cancelled prompt doesn't carry over.
    m_dontAsk->setChecked(false);
    open();
}

void ExitConfirmDialog::answer(bool exit) {
    const ExitAnswer result{exit, m_dontAsk->isChecked()};
    closeModal();
    Q_EMIT answered(result);
}

} // namespace hc
