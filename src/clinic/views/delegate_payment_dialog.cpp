#include "clinic/views/delegate_payment_dialog.h"

#include "app/app_context.h"
#include "clinic/views/payment_widgets.h"
#include "core/async.h"
#include "ui/plain_label.h"
#include "ui/spinner.h"
#include "ui/svg_icon.h"
#include "ui/system_desktop_operations.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/app_activity.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

QLabel* iconLabel(const QString& icon, const QColor& colour, int size) {
    auto* label = new QLabel;
    label->setFixedSize(size, size);
    label->setPixmap(svgPixmap(icon, colour, size, label->devicePixelRatioF()));
    return label;
}

} // namespace

DelegatePaymentDialog::DelegatePaymentDialog(const ViewContext& context, QWidget* host)
    : BaseModal(host) {
    DesktopOperations* desktop = context.desktop;
    if (!desktop) {
        // Its save dialog goes with this dialog, and so with the screen that keeps it.
        m_ownDesktop = std::make_unique<SystemDesktopOperations>(this);
        desktop = m_ownDesktop.get();
    }
    AppActivity* activity = context.activity;
    if (!activity) {
        m_ownActivity = std::make_unique<AppActivity>();
        activity = m_ownActivity.get();
    }
    m_flow = std::make_unique<DelegatePaymentFlow>(context.app.delegatePaymentService(), *desktop,
                                                   *activity, context.app.clock());
    setObjectName(QStringLiteral("delegatePaymentDialog"));
    setMaskClosable(false);
    setTitle(QStringLiteral("发送给患者付款"));
    setSubtitle(QStringLiteral("分享链接或二维码，由患者完成支付"));
    auto* badge = new PaymentBadge;
    badge->setIcon(theme::primary, QStringLiteral("share"));
    iconLayout()->addWidget(badge);

    // One page at a time; a hidden page takes no room, so each state is as tall as it needs.
    bodyLayout()->addWidget(m_loadingPage = buildLoadingPage());
    bodyLayout()->addWidget(m_failedPage = buildFailedPage());
    bodyLayout()->addWidget(m_infoPage = buildInfoPage());
    buildFooter();

    connect(m_flow.get(), &DelegatePaymentFlow::changed, this, &DelegatePaymentDialog::render);
    connect(m_flow.get(), &DelegatePaymentFlow::done, this, &DelegatePaymentDialog::finish);
    // The close button, or the caller closing it: the doctor leaves without payment.
    connect(this, &BaseModal::closed, m_flow.get(), &DelegatePaymentFlow::close);
    setPanelWidth(440);
}

DelegatePaymentDialog::~DelegatePaymentDialog() = default;

QWidget* DelegatePaymentDialog::buildLoadingPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 36, 0, 36);
    column->setSpacing(14);
    column->addWidget(new Spinner(28), 0, Qt::AlignHCenter);
    QLabel* text = plainLabel(QString(), QStringLiteral("delegateHint"));
    text->setText(QStringLiteral("正在生成患者支付链接…"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    return page;
}

QWidget* DelegatePaymentDialog::buildFailedPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 28, 0, 28);
    column->setSpacing(12);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("emptyIcon"));
    icon->setFixedSize(72, 72);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(svgPixmap(QStringLiteral("link-broken"), theme::textTertiary, 34,
                              icon->devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_failedText = plainLabel(QString(), QStringLiteral("delegateHint"));
    m_failedText->setWordWrap(true);
    m_failedText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_failedText);
    return page;
}

QWidget* DelegatePaymentDialog::buildInfoPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* summary = new QFrame;
    summary->setObjectName(QStringLiteral("paymentSummary"));
    auto* summaryGrid = new QGridLayout(summary);
    summaryGrid->setContentsMargins(16, 12, 16, 12);
    summaryGrid->setHorizontalSpacing(12);
    summaryGrid->setVerticalSpacing(2);
    m_amountCaption = plainLabel(QString(), QStringLiteral("summaryCaption"));
    m_amount = plainLabel(QString(), QStringLiteral("paymentAmount"));
    m_prescriptionNo = plainLabel(QString(), QStringLiteral("summaryCaption"));
    m_prescriptionNo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summaryGrid->addWidget(m_amountCaption, 0, 0);
    summaryGrid->addWidget(m_prescriptionNo, 0, 1, Qt::AlignRight);
    summaryGrid->addWidget(m_amount, 1, 0, 1, 2);
    column->addWidget(summary);

    m_qrCard = new QFrame;
    m_qrCard->setObjectName(QStringLiteral("qrCard"));
    m_qrCard->setGraphicsEffect(new QGraphicsOpacityEffect(m_qrCard));
    auto* qrColumn = new QVBoxLayout(m_qrCard);
    qrColumn->setContentsMargins(16, 16, 16, 14);
    qrColumn->setSpacing(8);
    m_qr = new QrPicture(150, QStringLiteral("患者支付二维码，请使用微信扫码"));
    m_qrUnavailable = plainLabel(QString(), QStringLiteral("qrUnavailable"));
    m_qrUnavailable->setWordWrap(true);
    m_qrUnavailable->setAlignment(Qt::AlignCenter);
    m_qrUnavailable->setMinimumHeight(80);
    QLabel* caption = plainLabel(QString(), QStringLiteral("qrCaption"));
    caption->setText(QStringLiteral("患者使用微信扫码或打开链接即可付款"));
    caption->setAlignment(Qt::AlignCenter);
    auto* expiryRow = new QHBoxLayout;
    expiryRow->setSpacing(6);
    expiryRow->addStretch(1);
    expiryRow->addWidget(iconLabel(QStringLiteral("clock"), theme::textTertiary, 14));
    m_expiry = plainLabel(QString(), QStringLiteral("delegateExpiry"));
    expiryRow->addWidget(m_expiry);
    expiryRow->addStretch(1);
    qrColumn->addWidget(m_qr, 0, Qt::AlignHCenter);
    qrColumn->addWidget(m_qrUnavailable);
    qrColumn->addWidget(caption);
    qrColumn->addLayout(expiryRow);
    column->addWidget(m_qrCard);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_copy =
        new QPushButton(svgIcon(QStringLiteral("copy"), theme::textPrimary, theme::textTertiary),
                        QStringLiteral("复制链接"));
    m_save = new QPushButton(
        svgIcon(QStringLiteral("download"), theme::textPrimary, theme::textTertiary),
        QStringLiteral("保存图片"));
    connect(m_copy, &QPushButton::clicked, this, [this] { m_flow->copyLink(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_flow->savePicture(); });
    actions->addWidget(m_copy, 1);
    actions->addWidget(m_save, 1);
    column->addLayout(actions);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    m_statusIcon = new QLabel;
    m_statusIcon->setFixedSize(16, 16);
    m_statusText = plainLabel(QString(), QStringLiteral("delegateStatus"));
    m_statusText->setWordWrap(true);
    statusRow->addWidget(m_statusIcon, 0, Qt::AlignTop);
    statusRow->addWidget(m_statusText, 1);
    column->addLayout(statusRow);

    m_noteText = plainLabel(QString(), QStringLiteral("delegateNote"));
    m_noteText->setWordWrap(true);
    column->addWidget(m_noteText);

    m_linkToggle = new QToolButton;
    m_linkToggle->setObjectName(QStringLiteral("linkToggle"));
    m_linkToggle->setText(QStringLiteral("查看支付链接"));
    m_linkToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_linkToggle->setCheckable(true);
    m_linkToggle->setCursor(Qt::PointingHandCursor);
    connect(m_linkToggle, &QToolButton::clicked, this, &DelegatePaymentDialog::toggleLink);
    column->addWidget(m_linkToggle, 0, Qt::AlignLeft);
    m_link = plainLabel(QString(), QStringLiteral("delegateLink"));
    m_link->setWordWrap(true);
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_link);
    return page;
}

void DelegatePaymentDialog::buildFooter() {
    m_refresh = new QPushButton(QStringLiteral("刷新支付状态"));
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_flow->query(true); });
    m_retry = new QPushButton(QStringLiteral("重试"));
    m_retry->setProperty("variant", QStringLiteral("primary"));
    connect(m_retry, &QPushButton::clicked, this, [this] { m_flow->create(); });
    m_close = new QPushButton(QStringLiteral("关闭"));
    connect(m_close, &QPushButton::clicked, m_flow.get(), &DelegatePaymentFlow::close);
    footerLayout()->addWidget(m_refresh);
    footerLayout()->addWidget(m_retry);
    footerLayout()->addWidget(m_close);
}

void DelegatePaymentDialog::toggleLink() {
    m_flow->toggleLink();
    if (!m_flow->state().linkShown)
        return;
    // The link opens at the foot of the dialog: bring it into view once it has its size.
    QTimer::singleShot(0, this, [this] {
        if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("modalScroll")))
            scroll->ensureWidgetVisible(m_link);
    });
}

void DelegatePaymentDialog::start(QJsonValue prescriptionId) {
    m_lastPaid = false;
    m_shownQr.clear();
    m_qrShown = false;
    open();
    m_flow->open(std::move(prescriptionId));
    render();
}

QCoro::Task<bool> DelegatePaymentDialog::run(QJsonValue prescriptionId) {
    QPointer<DelegatePaymentDialog> self(this);
    start(std::move(prescriptionId));
    co_await nextEmission(this, &DelegatePaymentDialog::done);
    co_return self && self->m_lastPaid;
}

void DelegatePaymentDialog::finish(bool paid) {
    m_lastPaid = paid;
    closeModal();
    Q_EMIT done(paid);
}

void DelegatePaymentDialog::render() {
    const DelegatePaymentState& state = m_flow->state();
    const bool hasInfo = state.info.has_value();
    m_loadingPage->setVisible(state.loading);
    m_failedPage->setVisible(!state.loading && !hasInfo);
    m_infoPage->setVisible(!state.loading && hasInfo);
    m_failedText->setText(state.noteText.isEmpty() ? QStringLiteral("获取患者支付信息失败")
                                                   : state.noteText);
    if (hasInfo && !state.loading)
        renderInfo();
    m_refresh->setVisible(hasInfo && !state.loading);
    m_refresh->setText(state.querying ? QStringLiteral("查询中…") : QStringLiteral("刷新支付状态"));
    m_refresh->setEnabled(!state.querying);
    m_retry->setVisible(!hasInfo && !state.loading);
    m_close->setEnabled(!state.saving);
    setClosable(!state.saving);
}

void DelegatePaymentDialog::renderInfo() {
    const DelegatePaymentState& state = m_flow->state();
    const DelegatePaymentInfo& info = *state.info;
    const bool usable = m_flow->usable();
    m_amountCaption->setText(state.status == DelegateStatus::Refunded
                                 ? QStringLiteral("已退款金额")
                                 : QStringLiteral("待支付金额"));
    m_amount->setText(u'¥' + QString::number(info.amount, 'f', 2));
    m_prescriptionNo->setText(QStringLiteral("处方号：") + info.prescriptionNo);
    renderQr(usable);
    m_expiry->setText(delegateExpiryText(info.expiresAt));

    m_copy->setEnabled(usable);
    m_save->setEnabled(m_flow->canSave());
    m_save->setText(state.saving ? QStringLiteral("保存中…") : QStringLiteral("保存图片"));

    m_statusIcon->setPixmap(svgPixmap(usable ? QStringLiteral("clock") : QStringLiteral("info"),
                                      usable ? theme::primary : theme::textTertiary, 16,
                                      devicePixelRatioF()));
    m_statusText->setText(m_flow->statusLine());
    m_noteText->setText(state.noteText);
    m_noteText->setVisible(!state.noteText.isEmpty());
    m_linkToggle->setChecked(state.linkShown);
    m_linkToggle->setIcon(svgIcon(QStringLiteral("chevron-down"), theme::primary));
    m_link->setText(info.payUrl);
    m_link->setVisible(state.linkShown);
}

void DelegatePaymentDialog::renderQr(bool usable) {
    const DelegatePaymentState& state = m_flow->state();
    if (state.info->qrCode != m_shownQr) {
        m_shownQr = state.info->qrCode;
        const std::optional<QByteArray> picture = m_flow->qrPicture();
        m_qrShown = picture && m_qr->setPicture(*picture);
        if (picture && !m_qrShown)
            return m_flow->markQrBroken(); // renders again
    }
    const bool showPicture = usable && m_qrShown && !state.qrBroken;
    m_qr->setVisible(showPicture);
    m_qrUnavailable->setVisible(!showPicture);
    m_qrUnavailable->setText(usable ? QStringLiteral("二维码暂不可用，请复制链接发送给患者")
                                    : QStringLiteral("此二维码已不可用于付款"));
    static_cast<QGraphicsOpacityEffect*>(m_qrCard->graphicsEffect())
        ->setOpacity(usable ? 1.0 : 0.45);
}

} // namespace hc
