#include "prescription/views/packaging_dialog.h"

#include "prescription/delivery_packaging_service.h"
#include "prescription/draft_store.h"
#include "prescription/views/form_style.h"
#include "ui/activatable_row.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hc {

PackagingDialog::PackagingDialog(DraftStore& store, DeliveryPackagingService& service,
                                 QWidget* host)
    : BaseModal(host), m_store(store), m_service(service),
      m_refresh(new QPushButton(QStringLiteral("刷新"))),
      m_notice(plainLabel(QString(), QStringLiteral("rxWarnNote"))), m_list(new QVBoxLayout) {
    applyFormStyle(this);
    setTitle(QStringLiteral("选择包装方式"));
    setSubtitle(QStringLiteral("每单选择一种，费用按单收取"));
    m_refresh->setToolTip(QStringLiteral("刷新包装方式"));
    m_refresh->setIcon(svgIcon(QStringLiteral("refresh"), theme::textSecondary));
    m_refresh->setCursor(Qt::PointingHandCursor);
    connect(m_refresh, &QPushButton::clicked, this, [this] { refresh(); });
    m_notice->setWordWrap(true);
    m_list->setSpacing(8);
    bodyLayout()->addWidget(m_notice);
    bodyLayout()->addLayout(m_list);
    footerLayout()->insertWidget(0, m_refresh); // left of the frame's stretch
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    footerLayout()->addWidget(cancel);
    setPanelWidth(480);
}

void PackagingDialog::openForCurrent() {
    m_packagings = {DeliveryPackaging::defaultPackaging()};
    m_failed = false;
    render();
    open();
    refresh();
}

QCoro::Task<> PackagingDialog::refresh() {
    QPointer<PackagingDialog> self(this);
    const quint64 generation = ++m_generation;
    m_loading = true;
    render();
    const Outcome<QList<DeliveryPackaging>> loaded = co_await m_service.load();
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    m_failed = !loaded;
    if (loaded)
        m_packagings = loaded.value();
    render();
}

void PackagingDialog::choose(const DeliveryPackaging& packaging) {
    if (m_loading)
        return;
    closeModal();
    m_store.setDeliveryPackaging(packaging);
}

QString PackagingDialog::notice() const {
    return m_notice->isHidden() ? QString() : m_notice->text();
}

void PackagingDialog::render() {
    const DeliveryPackaging& current = m_store.state().deliveryPackaging;
    QString notice;
    if (m_failed) {
        notice = QStringLiteral("包装方式加载失败，请点击刷新重试");
    } else if (!m_loading) {
        bool listed = false;
        for (const DeliveryPackaging& packaging : std::as_const(m_packagings))
            listed = listed || packaging.isSameChoice(current);
        if (!listed)
            notice = QStringLiteral("原选择“%1”已变更或停用，请重新选择。").arg(current.name);
    }
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    m_refresh->setEnabled(!m_loading);

    // Out of the list at once: a deferred delete waits for the event loop, and until then the
    // old rows would stand beside the new ones.
    for (QWidget* entry : std::as_const(m_entries)) {
        m_list->removeWidget(entry);
        entry->hide();
        entry->deleteLater();
    }
    m_entries.clear();
    for (const DeliveryPackaging& packaging : std::as_const(m_packagings)) {
        auto* entry = new ActivatableRow;
        entry->setObjectName(QStringLiteral("rxChoice"));
        entry->setAttribute(Qt::WA_StyledBackground);
        entry->setAccessibleName(packaging.name);
        const bool selected = packaging.isSameChoice(current);
        entry->setProperty("selected", selected);
        entry->setEnabled(!m_loading);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        row->addWidget(plainLabel(packaging.name, QStringLiteral("rxPrimary")));
        if (selected)
            row->addWidget(plainLabel(QStringLiteral("当前"), QStringLiteral("rxDefaultTag")));
        row->addStretch(1);
        row->addWidget(plainLabel(packagingFeeText(packaging.fee), QStringLiteral("rxLine")));
        connect(entry, &ActivatableRow::triggered, this, [this, packaging] { choose(packaging); });
        m_list->addWidget(entry);
        m_entries.append(entry);
    }
}

} // namespace hc
