#include "clinic/views/order_detail_view.h"

#include "app/app_context.h"
#include "clinic/foreground_poller.h"
#include "clinic/order_figures.h"
#include "clinic/order_status.h"
#include "clinic/prescription_sheet.h"
#include "clinic/views/delegate_payment_dialog.h"
#include "clinic/views/image_viewer.h"
#include "clinic/views/online_payment_dialog.h"
#include "clinic/views/order_detail_cards.h"
#include "clinic/views/payment_widgets.h"
#include "clinic/views/records_parts.h"
#include "clinic/views/sheet_printer.h"
#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "core/image_fetch.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/views/sub_page_header.h"
#include "frame/views/view_registry.h"
#include "ui/spinner.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/app_activity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

QPushButton* actionButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    return button;
}

AppActivity* activityOf(const ViewContext& context, std::unique_ptr<AppActivity>& own) {
    if (context.activity)
        return context.activity;
    own = std::make_unique<AppActivity>();
    return own.get();
}

} // namespace

OrderDetailView::OrderDetailView(const ViewContext& context, const QString& reference,
                                 QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    AppContext& app = context.app;
    AppActivity* activity = activityOf(context, m_ownActivity);
    m_model = new OrderDetailModel({app.orderService(), app.paymentService(), app.auth(),
                                    app.prescription(), context.feedback, context.router, *activity,
                                    app.clock()},
                                   reference, this);
    m_printer = std::make_unique<SheetPrinter>(app.requests(), app.settings().apiHost, app.clock());

    m_header = new SubPageHeader(QStringLiteral("处方详情"), QString(), QStringLiteral("records"),
                                 context.router, this);
    m_pill = new ColourTag(m_header);
    m_pill->setObjectName(QStringLiteral("statusPill"));
    m_header->actionsLayout()->addWidget(m_pill);

    m_states = new QStackedWidget(this);
    auto* loading = new QWidget(m_states);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new Spinner(48, loading), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_error = new StatePage(QStringLiteral("error"), theme::danger, QString(),
                            QStringLiteral("重新加载"), m_states);
    connect(m_error->button(), &QPushButton::clicked, this, [this] { m_model->load(false); });
    m_states->addWidget(loading);
    m_states->addWidget(m_error);
    m_states->addWidget(buildContent());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_states, 1);

    connect(m_model, &OrderDetailModel::changed, this, &OrderDetailView::render);
    // The payment right may arrive or change after the actions were drawn.
    connect(&app.auth(), &AuthStore::changed, this, &OrderDetailView::renderActions);
    render();
    m_model->show();
}

OrderDetailView::~OrderDetailView() {
    // Before the activity it may own: the watch unsubscribes from it. The dialogs over the
    // window go with m_dialogs.
    delete m_model;
}

QWidget* OrderDetailView::buildContent() {
    auto* columns = new QWidget;
    columns->setObjectName(QStringLiteral("editorColumns"));
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(24, 20, 24, 24);
    row->setSpacing(20);
    m_mainColumn = new QVBoxLayout;
    m_mainColumn->setSpacing(16);
    auto* side = new QVBoxLayout;
    side->setSpacing(16);
    side->addWidget(buildStatusCard());
    m_sideCards = new QVBoxLayout;
    m_sideCards->setSpacing(16);
    side->addLayout(m_sideCards);
    side->addStretch(1);
    auto* main = new QVBoxLayout;
    main->addLayout(m_mainColumn);
    main->addStretch(1);
    row->addLayout(main, 3);
    auto* sideBox = new QWidget(columns);
    sideBox->setFixedWidth(340);
    sideBox->setLayout(side);
    side->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sideBox, 0, Qt::AlignTop);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("editorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(columns);
    m_content = scroll;
    return scroll;
}

QWidget* OrderDetailView::buildStatusCard() {
    auto* card = new DetailCard(QStringLiteral("订单状态"));
    m_badge = new ColourTag(card, 18);
    m_badge->setObjectName(QStringLiteral("statusBadge"));
    card->body()->addWidget(m_badge, 0, Qt::AlignLeft);
    m_review = new QLabel(card);
    m_review->setTextFormat(Qt::PlainText);
    m_review->setWordWrap(true);
    card->body()->addWidget(m_review);
    m_notice = new QLabel(card);
    m_notice->setObjectName(QStringLiteral("detailNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    card->body()->addWidget(m_notice);
    m_pay = actionButton(QStringLiteral("继续支付"), card);
    m_patientPay = actionButton(QStringLiteral("患者支付"), card);
    m_refund = actionButton(QStringLiteral("申请退单"), card);
    m_print = actionButton(QStringLiteral("打印处方"), card);
    // A shortcut of its own: the button's text changes, and a button's text resets its shortcut.
    // It opens the paper choice; nothing is sent.
    auto* print = new QShortcut(QKeySequence::Print, m_print, [this] {
        if (m_print->isEnabled())
            m_print->click();
    });
    m_print->setToolTip(
        QStringLiteral("打印处方（%1）").arg(print->key().toString(QKeySequence::NativeText)));
    m_followUp = actionButton(QStringLiteral("复诊"), card);
    setStyleProperty(m_pay, "variant", QStringLiteral("primary"));
    for (QPushButton* button : {m_pay, m_patientPay, m_refund, m_print, m_followUp})
        card->body()->addWidget(button);
    connect(m_pay, &QPushButton::clicked, this, [this] { m_model->continuePayment(*this); });
    connect(m_patientPay, &QPushButton::clicked, this, [this] { m_model->patientPayment(*this); });
    connect(m_refund, &QPushButton::clicked, this, [this] { m_model->applyRefund(); });
    connect(m_print, &QPushButton::clicked, this, &OrderDetailView::openPaperDialog);
    connect(m_followUp, &QPushButton::clicked, this, [this] { m_model->startFollowUp(); });
    return card;
}

void OrderDetailView::render() {
    const OrderDetailState& state = m_model->state();
    // Without an order there is no state to name.
    m_pill->setVisible(state.order.has_value());
    if (state.order) {
        const ColouredLabel badge = orderBadge(&*state.order);
        m_pill->setTag(badge.label, badge.colour);
    }
    m_header->setDescription(state.order ? QStringLiteral("处方号 ") + state.order->prescriptionNo
                                         : QString());
    if (state.loading) {
        m_states->setCurrentIndex(0);
        return;
    }
    if (state.error) {
        m_error->setText(*state.error);
        m_states->setCurrentIndex(1);
        return;
    }
    m_states->setCurrentIndex(2);
    if (m_shownRevision != m_model->revision())
        renderCards();
    renderActions();
}

void OrderDetailView::renderCards() {
    m_shownRevision = m_model->revision();
    const OrderDetailState& state = m_model->state();
    clearLayout(m_mainColumn);
    clearLayout(m_sideCards);
    m_thumbs.clear();
    if (!state.order)
        return;
    const OrderDetail& order = *state.order;
    m_mainColumn->addWidget(makeOrderCard(order));
    m_mainColumn->addWidget(makePatientCard(order));
    m_mainColumn->addWidget(makePrescriptionCard(order));
    m_mainColumn->addWidget(makeFeeCard(order));
    m_sideCards->addWidget(makeProcessCard(state.steps, m_thumbs));
    if (state.logistics)
        m_sideCards->addWidget(makeLogisticsCard(*state.logistics));
    for (ProcessThumb* thumb : std::as_const(m_thumbs)) {
        const QString address = thumb->address();
        connect(thumb, &QToolButton::clicked, this, [this, address] { openImage(address); });
        if (m_pictures.contains(address))
            thumb->setPicture(m_pictures.value(address));
        else if (m_failedPictures.contains(address))
            thumb->setFailed();
        else
            loadPicture(address);
    }
}

void OrderDetailView::renderActions() {
    const OrderDetailState& state = m_model->state();
    if (!state.order)
        return;
    const OrderDetail& order = *state.order;
    const OrderStatusFacts facts = statusFactsOf(order);
    const ColouredLabel badge = orderBadge(&order);
    m_badge->setTag(badge.label, badge.colour);

    const bool reviewed = hasRefundReview(facts);
    m_review->setVisible(reviewed);
    if (reviewed) {
        const QColor colour = refundReviewColour(order.refundReviewStatus);
        m_review->setText(QStringLiteral("退单审核：") + refundReviewText(facts));
        m_review->setStyleSheet(
            QStringLiteral("QLabel { color: %1; font-size: 13px; }").arg(colour.name()));
    }

    const bool unpaid = order.status == 1;
    const bool corporate = isCorporateOrder(facts);
    const bool offline = isOfflineOrder(facts);
    const bool payable = unpaid && !corporate && !offline;
    m_notice->setVisible(unpaid);
    setStyleProperty(m_notice, "tone",
                     payable ? QStringLiteral("warning") : QStringLiteral("info"));
    m_notice->setText(corporate ? QStringLiteral("企业大客户免支付，本单无需选择支付方式。")
                      : offline
                          ? QStringLiteral("历史线下订单，由财务核实收款，无需线上付款。")
                          : QStringLiteral("该处方尚未支付，付款成功后才会进入审核和制作流程。"));
    m_pay->setVisible(payable);
    m_pay->setText(state.paying ? QStringLiteral("正在打开支付...") : QStringLiteral("继续支付"));
    m_pay->setEnabled(!state.paying);
    m_patientPay->setVisible(payable && m_context.app.auth().isPatientPaymentDoctor());
    m_patientPay->setEnabled(!state.paying);
    m_refund->setVisible(m_model->canApplyRefund());
    m_refund->setText(state.refunding ? QStringLiteral("正在提交...") : QStringLiteral("申请退单"));
    m_refund->setEnabled(!state.refunding);
    m_print->setText(m_printing ? QStringLiteral("生成中...") : QStringLiteral("打印处方"));
    m_print->setEnabled(!m_printing);
    m_followUp->setText(state.reordering ? QStringLiteral("正在加载复诊数据...")
                                         : QStringLiteral("复诊"));
    m_followUp->setEnabled(!state.reordering);
    setStyleProperty(m_followUp, "variant", unpaid ? QString() : QStringLiteral("primary"));
}

void OrderDetailView::updateOverlay() {
    // Printing counts as well: its dialogs are the system's, and a reload would change the order
    // under the sheet being printed.
    const bool open = (m_online && m_online->isOpen()) || (m_delegate && m_delegate->isOpen()) ||
                      (m_paper && m_paper->isOpen()) || (m_viewer && m_viewer->isOpen()) ||
                      m_printing;
    m_model->setOverlayOpen(open);
}

void OrderDetailView::setPrinting(bool printing) {
    m_printing = printing;
    renderActions();
    updateOverlay();
}

QCoro::Task<bool> OrderDetailView::payOnline(OnlinePaymentRequest request) {
    if (!m_online) {
        m_online = m_dialogs.keep(new OnlinePaymentDialog(m_context, window()));
        connect(m_online, &BaseModal::closed, this, &OrderDetailView::updateOverlay);
    }
    QPointer<OnlinePaymentDialog> dialog(m_online);
    m_model->setOverlayOpen(true);
    const bool paid = co_await dialog->run(std::move(request));
    co_return paid;
}

QCoro::Task<bool> OrderDetailView::payByPatient(QJsonValue prescriptionId) {
    if (!m_delegate) {
        m_delegate = m_dialogs.keep(new DelegatePaymentDialog(m_context, window()));
        connect(m_delegate, &BaseModal::closed, this, &OrderDetailView::updateOverlay);
    }
    QPointer<DelegatePaymentDialog> dialog(m_delegate);
    m_model->setOverlayOpen(true);
    const bool paid = co_await dialog->run(std::move(prescriptionId));
    co_return paid;
}

ImageViewer* OrderDetailView::imageViewer() {
    // Made on first use, when the screen sits in its window: the overlays cover the window.
    if (!m_viewer) {
        m_viewer = m_dialogs.keep(new ImageViewer(window()));
        connect(m_viewer, &ImageViewer::closed, this, &OrderDetailView::updateOverlay);
    }
    return m_viewer;
}

PaperDialog* OrderDetailView::paperDialog() {
    if (!m_paper) {
        m_paper = m_dialogs.keep(new PaperDialog(window()));
        connect(m_paper, &BaseModal::closed, this, &OrderDetailView::updateOverlay);
        connect(m_paper, &PaperDialog::chosen, this,
                [this](PaperDialog::Action action, SheetPaper paper) { runSheet(action, paper); });
    }
    return m_paper;
}

void OrderDetailView::openImage(const QString& address) {
    imageViewer()->open(address);
    updateOverlay();
    if (m_pictures.contains(address))
        m_viewer->setImage(m_pictures.value(address));
    else if (m_failedPictures.contains(address))
        m_viewer->setFailed();
    else
        loadPicture(address);
}

QCoro::Task<> OrderDetailView::loadPicture(QString address) {
    QPointer<OrderDetailView> self(this);
    const std::optional<QImage> image = co_await hc::loadPicture(m_context.app.requests(), address,
                                                                 m_context.app.settings().apiHost);
    if (!self)
        co_return;
    if (image)
        m_pictures.insert(address, *image);
    else
        m_failedPictures.insert(address);
    for (ProcessThumb* thumb : std::as_const(m_thumbs)) {
        if (thumb->address() == address)
            image ? thumb->setPicture(*image) : thumb->setFailed();
    }
    if (m_viewer && m_viewer->address() == address)
        image ? m_viewer->setImage(*image) : m_viewer->setFailed();
}

void OrderDetailView::openPaperDialog() {
    const OrderDetailState& state = m_model->state();
    if (!state.order || m_printing)
        return;
    paperDialog()->ask(sheetNumber(*state.order), state.order->patientName, m_sheetPaper);
    updateOverlay();
}

QCoro::Task<> OrderDetailView::runSheet(PaperDialog::Action action, SheetPaper paper) {
    const OrderDetailState& state = m_model->state();
    if (!state.order || m_printing)
        co_return;
    QPointer<OrderDetailView> self(this);
    Feedback& feedback = m_context.feedback;
    m_sheetPaper = paper;
    setPrinting(true);
    const OrderDetail order = *state.order;
    bool failed = false;
    bool saved = false;
    if (action == PaperDialog::Action::ExportPdf) {
        const Result<bool> written = co_await m_printer->exportPdf(order, paper, this, m_dialogs);
        failed = !written;
        saved = written && written.value();
    } else {
        Status done = okStatus();
        if (action == PaperDialog::Action::Print)
            done = co_await m_printer->print(order, paper, this, m_dialogs);
        else
            done = co_await m_printer->preview(order, paper, this, m_dialogs);
        failed = !done;
    }
    // Gone with its dialogs (navigation, an ended session): nothing left to say.
    if (!self)
        co_return;
    setPrinting(false);
    if (failed)
        feedback.error(QStringLiteral("生成打印单失败，请稍后重试"));
    else if (saved)
        feedback.success(QStringLiteral("PDF 已保存"));
}

void registerOrderDetailView(ViewRegistry& registry) {
    registry.add(routeNames::orderDetail, [](const ViewContext& context,
                                             const RouteLocation& location, QWidget* parent) {
        return new OrderDetailView(context, location.param(QStringLiteral("id")), parent);
    });
}

} // namespace hc
