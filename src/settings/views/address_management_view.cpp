#include "settings/views/address_management_view.h"

#include "app/app_context.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/views/sub_page_header.h"
#include "frame/views/view_registry.h"
#include "settings/address_store.h"
#include "settings/views/address_card.h"
#include "settings/views/address_edit_dialog.h"
#include "ui/spinner.h"
#include "ui/state_page.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

constexpr int cardColumns = 2;

QWidget* centred(std::initializer_list<QWidget*> parts) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(8);
    column->addStretch(2);
    for (QWidget* part : parts)
        column->addWidget(part, 0, Qt::AlignHCenter);
    column->addStretch(3);
    return page;
}

QWidget* emptyState() {
    auto* icon = new QLabel;
    icon->setPixmap(
        svgPixmap(QStringLiteral("location"), theme::textTertiary, 44, icon->devicePixelRatioF()));
    auto* title = new QLabel(QStringLiteral("暂无地址"));
    title->setObjectName(QStringLiteral("emptyTitle"));
    auto* hint = new QLabel(QStringLiteral("点击右上角按钮添加地址"));
    hint->setObjectName(QStringLiteral("emptyHint"));
    return centred({icon, title, hint});
}

} // namespace

AddressManagementView::AddressManagementView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_store(context.app.addressStore()),
      m_feedback(context.feedback),
      m_header(new SubPageHeader(QStringLiteral("地址管理"), QStringLiteral("管理常用收货地址"),
                                 QStringLiteral("location"), context.router, this)),
      m_states(new QStackedWidget(this)), m_loading(centred({new Spinner(32)})),
      m_empty(emptyState()), m_failed(new StatePage(QStringLiteral("error"), theme::danger,
                                                    QString(), QStringLiteral("重试"))),
      m_list(new QWidget), m_cards(new QGridLayout(m_list)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);

    auto* add = new QPushButton(QStringLiteral("新增地址"), m_header);
    add->setProperty("variant", QStringLiteral("primary"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &AddressManagementView::openNew);
    m_header->actionsLayout()->addWidget(add);

    m_cards->setContentsMargins(24, 20, 24, 24);
    m_cards->setSpacing(16);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("addressScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_list);
    m_list->setObjectName(QStringLiteral("addressList"));

    connect(m_failed->button(), &QPushButton::clicked, this,
            [this] { m_store.loadAddresses(true); });

    m_states->addWidget(m_loading);
    m_states->addWidget(m_empty);
    m_states->addWidget(m_failed);
    m_states->addWidget(scroll);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_states, 1);

    connect(&m_store, &AddressStore::changed, this, &AddressManagementView::render);
    render();
    m_store.loadAddresses(); // the store outlives the screen and reports through changed()
}

void AddressManagementView::render() {
    // Later: a card may be the sender of the click that led here.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* card = item->widget()) {
            card->hide();
            card->deleteLater();
        }
        delete item;
    }
    const QList<Address>& addresses = m_store.addresses();
    if (addresses.isEmpty()) {
        // A list that could not be loaded is no empty list: the doctor sees why and can retry.
        // A list already shown stays as it was.
        if (m_store.isLoading()) {
            m_states->setCurrentWidget(m_loading);
        } else if (const std::optional<QString>& failure = m_store.loadError()) {
            m_failed->setText(*failure);
            m_states->setCurrentWidget(m_failed);
        } else {
            m_states->setCurrentWidget(m_empty);
        }
        return;
    }
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const Address& address = addresses.at(i);
        auto* card = new AddressCard(address, m_list);
        const qint64 id = address.id;
        connect(card, &AddressCard::setDefaultClicked, this, [this, id] { makeDefault(id); });
        connect(card, &AddressCard::editClicked, this, [this, address] { openEdit(address); });
        connect(card, &AddressCard::deleteClicked, this, [this, id] { confirmRemove(id); });
        m_cards->addWidget(card, static_cast<int>(i / cardColumns),
                           static_cast<int>(i % cardColumns));
    }
    for (int c = 0; c < cardColumns; ++c)
        m_cards->setColumnStretch(c, 1);
    // Cards keep their own height; the space below the last row stays empty.
    const int rows = static_cast<int>((addresses.size() + cardColumns - 1) / cardColumns);
    for (int r = 0; r < m_cards->rowCount(); ++r)
        m_cards->setRowStretch(r, r >= rows ? 1 : 0);
    m_cards->addItem(new QSpacerItem(0, 0), rows, 0);
    m_cards->setRowStretch(rows, 1);
    m_states->setCurrentIndex(m_states->count() - 1);
}

AddressEditDialog* AddressManagementView::dialog() {
    if (!m_dialog) {
        m_dialog =
            m_dialogs.keep(new AddressEditDialog(m_context.app.regions(), m_feedback, window()));
        connect(m_dialog, &AddressEditDialog::addRequested, this, &AddressManagementView::add);
        connect(m_dialog, &AddressEditDialog::editRequested, this, &AddressManagementView::edit);
    }
    return m_dialog;
}

void AddressManagementView::openNew() {
    dialog()->openForNew();
}

void AddressManagementView::openEdit(const Address& address) {
    dialog()->openForEdit(address);
}

void AddressManagementView::run(QCoro::Task<bool> action, const QString& doneText,
                                const QString& failedText) {
    ++m_running;
    QCoro::connect(std::move(action), this, [this, doneText, failedText](bool done) {
        --m_running;
        if (done)
            m_feedback.success(doneText);
        else
            m_feedback.error(m_store.error().value_or(failedText));
    });
}

void AddressManagementView::save(QCoro::Task<bool> action, const QString& doneText,
                                 const QString& failedText) {
    const int opening = m_dialog->opening();
    m_dialog->setSaving(opening, true);
    ++m_running;
    QCoro::connect(std::move(action), this, [this, opening, doneText, failedText](bool done) {
        --m_running;
        if (m_dialog) {
            m_dialog->setSaving(opening, false);
            if (done)
                m_dialog->saved(opening);
        }
        if (done)
            m_feedback.success(doneText);
        else // the dialog stays with what was typed, for another try
            m_feedback.error(m_store.error().value_or(failedText));
    });
}

// What the doctor typed goes out even while a card action runs.
void AddressManagementView::add(const Address& address) {
    save(m_store.addAddress(address), QStringLiteral("地址添加成功"),
         QStringLiteral("添加地址失败，请重试"));
}

void AddressManagementView::edit(qint64 id, const Address& address) {
    save(m_store.updateAddress(id, address), QStringLiteral("地址更新成功"),
         QStringLiteral("更新地址失败，请重试"));
}

void AddressManagementView::makeDefault(qint64 id) {
    if (m_running == 0)
        run(m_store.setDefaultAddress(id), QStringLiteral("已设为默认地址"),
            QStringLiteral("设置默认地址失败，请重试"));
}

void AddressManagementView::remove(qint64 id) {
    run(m_store.deleteAddress(id), QStringLiteral("地址删除成功"),
        QStringLiteral("删除地址失败，请重试"));
}

void AddressManagementView::confirmRemove(qint64 id) {
    if (m_running > 0)
        return;
    ++m_running;
    QCoro::connect(
        m_feedback.askConfirm(deleteConfirmation(QStringLiteral("确定要删除这个地址吗？"))), this,
        [this, id](bool confirmed) {
            --m_running;
            if (confirmed)
                remove(id);
        });
}

void registerAddressViews(ViewRegistry& registry) {
    registry.add(routeNames::addresses,
                 [](const ViewContext& context, const RouteLocation&, QWidget* parent) {
                     return new AddressManagementView(context, parent);
                 });
}

} // namespace hc
