#include "clinic/views/online_payment_dialog.h"

#include "app/app_context.h"
#include "clinic/online_payment_texts.h"
#include "clinic/views/payment_widgets.h"
#include "ui/busy_button.h"
#include "ui/plain_label.h"
#include "ui/spinner.h"
#include "ui/svg_icon.h"
#include "ui/system_desktop_operations.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

QColor colourOf(PaymentMethod method) {
    return method == PaymentMethod::Wechat ? paymentColours::wechat : paymentColours::alipay;
}

QString methodKey(PaymentMethod method) {
    return method == PaymentMethod::Wechat ? QStringLiteral("wechat") : QStringLiteral("alipay");
}

} // namespace

OnlinePaymentDialog::OnlinePaymentDialog(const ViewContext& context, QWidget* host)
    : BaseModal(host), m_badge(new PaymentBadge) {
    DesktopOperations* desktop = context.desktop;
    if (!desktop) {
        // Its save dialog goes with this dialog, and so with the screen that keeps it.
        m_ownDesktop = std::make_unique<SystemDesktopOperations>(this);
        desktop = m_ownDesktop.get();
    }
    m_flow = std::make_unique<OnlinePaymentFlow>(context.app.paymentService(), *desktop,
                                                 context.feedback);
    setObjectName(QStringLiteral("onlinePaymentDialog"));
    setClosable(false);
    setMaskClosable(false);
    iconLayout()->addWidget(m_badge);
    buildBody();
    buildFooter();
    connect(m_flow.get(), &OnlinePaymentFlow::changed, this, &OnlinePaymentDialog::render);
    connect(m_flow.get(), &OnlinePaymentFlow::paid, this, [this] { finish(true); });
    connect(m_flow.get(), &OnlinePaymentFlow::cancelled, this, [this] { finish(false); });
    // Closed by the caller: nothing of this payment runs on.
    connect(this, &BaseModal::closed, m_flow.get(), &OnlinePaymentFlow::close);
    setPanelWidth(460);
}

OnlinePaymentDialog::~OnlinePaymentDialog() = default;

void OnlinePaymentDialog::buildBody() {
    auto* summary = new QFrame;
    summary->setObjectName(QStringLiteral("paymentSummary"));
    auto* grid = new QGridLayout(summary);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    m_numberCaption = plainLabel(QString(), QStringLiteral("summaryCaption"));
    m_numberValue = plainLabel(QString(), QStringLiteral("summaryValue"));
    m_numberValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_amountCaption = plainLabel(QString(), QStringLiteral("summaryCaption"));
    m_amountValue = plainLabel(QString(), QStringLiteral("paymentAmount"));
    grid->addWidget(m_numberCaption, 0, 0);
    grid->addWidget(m_numberValue, 0, 1, Qt::AlignRight);
    grid->addWidget(m_amountCaption, 1, 0);
    grid->addWidget(m_amountValue, 1, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    bodyLayout()->addWidget(summary);

    m_methods = new QWidget;
    auto* methods = new QHBoxLayout(m_methods);
    methods->setContentsMargins(0, 0, 0, 0);
    methods->setSpacing(10);
    m_alipayChoice = new QPushButton(paymentMethodLabel(PaymentMethod::Alipay));
    m_wechatChoice = new QPushButton(paymentMethodLabel(PaymentMethod::Wechat));
    for (auto [button, method] : {std::pair{m_alipayChoice, PaymentMethod::Alipay},
                                  std::pair{m_wechatChoice, PaymentMethod::Wechat}}) {
        button->setObjectName(QStringLiteral("methodChoice"));
        button->setProperty("method", methodKey(method));
        button->setCursor(Qt::PointingHandCursor);
        methods->addWidget(button, 1);
        connect(button, &QPushButton::clicked, this,
                [this, m = method] { m_flow->chooseMethod(m); });
    }
    bodyLayout()->addWidget(m_methods);

    m_qrCard = new QFrame;
    m_qrCard->setObjectName(QStringLiteral("qrCard"));
    auto* qrColumn = new QVBoxLayout(m_qrCard);
    qrColumn->setContentsMargins(16, 16, 16, 14);
    qrColumn->setSpacing(10);
    m_qr = new QrPicture(196, QStringLiteral("微信支付二维码"));
    m_qrCaption = plainLabel(QString(), QStringLiteral("qrCaption"));
    m_qrCaption->setText(QStringLiteral("请使用微信扫码支付"));
    m_qrCaption->setAlignment(Qt::AlignCenter);
    m_qrBroken = plainLabel(QString(), QStringLiteral("qrBroken"));
    m_qrBroken->setText(QStringLiteral("微信支付二维码解析失败，请重新生成二维码。"));
    m_qrBroken->setWordWrap(true);
    m_qrBroken->setAlignment(Qt::AlignCenter);
    qrColumn->addWidget(m_qr, 0, Qt::AlignHCenter);
    qrColumn->addWidget(m_qrCaption);
    qrColumn->addWidget(m_qrBroken);
    bodyLayout()->addWidget(m_qrCard);

    m_message = new QFrame;
    m_message->setObjectName(QStringLiteral("paymentMessage"));
    auto* line = new QHBoxLayout(m_message);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(10);
    m_messageIcon = new QLabel;
    m_messageIcon->setFixedSize(18, 18);
    m_messageSpinner = new Spinner(18);
    m_messageText = plainLabel(QString(), QStringLiteral("paymentMessageText"));
    m_messageText->setWordWrap(true);
    line->addWidget(m_messageIcon, 0, Qt::AlignTop);
    line->addWidget(m_messageSpinner, 0, Qt::AlignTop);
    line->addWidget(m_messageText, 1);
    bodyLayout()->addWidget(m_message);
}

void OnlinePaymentDialog::buildFooter() {
    m_switch = new QPushButton;
    m_switch->setProperty("variant", QStringLiteral("text"));
    connect(m_switch, &QPushButton::clicked, this, [this] { m_flow->switchMethod(); });
    footerLayout()->insertWidget(0, m_switch);

    m_later = new QPushButton(QStringLiteral("稍后支付"));
    connect(m_later, &QPushButton::clicked, m_flow.get(), &OnlinePaymentFlow::later);
    m_reopen = new QPushButton(QStringLiteral("重新打开"));
    connect(m_reopen, &QPushButton::clicked, this, [this] { m_flow->reopenCashier(); });
    m_main = new BusyButton(QString());
    m_main->setObjectName(QStringLiteral("payMain"));
    m_main->setDefault(true);
    connect(m_main, &QPushButton::clicked, this, &OnlinePaymentDialog::pressMain);
    footerLayout()->addWidget(m_later);
    footerLayout()->addWidget(m_reopen);
    footerLayout()->addWidget(m_main);
}

QPushButton* OnlinePaymentDialog::methodButton(PaymentMethod method) const {
    return method == PaymentMethod::Wechat ? m_wechatChoice : m_alipayChoice;
}

void OnlinePaymentDialog::start(OnlinePaymentRequest request) {
    m_lastPaid = false;
    m_shownQr.clear();
    m_flow->open(std::move(request));
    open();
}

QCoro::Task<bool> OnlinePaymentDialog::run(OnlinePaymentRequest request) {
    QPointer<OnlinePaymentDialog> self(this);
    start(std::move(request));
    co_await nextEmission(this, &OnlinePaymentDialog::finished);
    co_return self && self->m_lastPaid;
}

void OnlinePaymentDialog::pressMain() {
    if (m_flow->state().started)
        m_flow->confirmPaid(); // runs on by itself
    else
        m_flow->pressMain(); // runs on by itself
}

void OnlinePaymentDialog::finish(bool paid) {
    m_lastPaid = paid;
    closeModal();
    if (paid)
        Q_EMIT this->paid();
    else
        Q_EMIT cancelled();
    Q_EMIT finished(paid);
}

void OnlinePaymentDialog::render() {
    namespace texts = onlinePaymentTexts;
    const OnlinePaymentRequest& request = m_flow->request();
    const OnlinePaymentState& state = m_flow->state();
    const OnlinePaymentMode mode = request.mode;
    const PaymentMethod method = state.method;
    setTitle(texts::title(mode, method));
    setSubtitle(texts::subtitle(request));
    m_badge->setGlyph(colourOf(method), method == PaymentMethod::Wechat ? QStringLiteral("微")
                                                                        : QStringLiteral("支"));

    const auto number = texts::numberRow(request);
    m_numberCaption->setVisible(number.has_value());
    m_numberValue->setVisible(number.has_value());
    if (number) {
        m_numberCaption->setText(number->first);
        m_numberValue->setText(number->second);
    }
    m_amountCaption->setText(texts::amountCaption(mode));
    m_amountValue->setText(texts::amountText(request, state));

    m_methods->setVisible(mode != OnlinePaymentMode::Prescription);
    for (QPushButton* choice : {m_alipayChoice, m_wechatChoice}) {
        choice->setEnabled(!state.busy && !state.started);
        setStyleProperty(choice, "selected", choice == methodButton(method));
    }

    renderQr();
    renderMessage();

    m_switch->setVisible(mode == OnlinePaymentMode::Order && state.started);
    m_switch->setText(texts::switchButton(method));
    m_switch->setEnabled(!state.busy);
    m_later->setEnabled(!state.busy || mode == OnlinePaymentMode::Prescription);
    m_reopen->setVisible(mode != OnlinePaymentMode::Prescription && state.started &&
                         !state.payUrl.isEmpty());
    m_reopen->setEnabled(!state.busy);
    m_main->setLabel(texts::mainButton(state));
    setStyleProperty(m_main, "method", methodKey(method));
    m_main->setBusy(state.busy);
    m_main->setEnabled(!state.busy);
    // The button's own hint knows nothing of its label: it is as wide as label and spinner.
    for (QWidget* part : m_main->findChildren<QWidget*>())
        part->ensurePolished();
    m_main->layout()->invalidate();
    m_main->setMinimumWidth(m_main->layout()->totalMinimumSize().width() + 24);
}

void OnlinePaymentDialog::renderQr() {
    const OnlinePaymentState& state = m_flow->state();
    const bool wanted = state.method == PaymentMethod::Wechat && !state.qrImage.isEmpty();
    m_qrCard->setVisible(wanted);
    if (!wanted) {
        m_shownQr.clear();
        return;
    }
    if (state.qrImage != m_shownQr) {
        m_shownQr = state.qrImage;
        const auto bytes = decodeImageDataAddress(state.qrImage);
        if (!bytes || !m_qr->setPicture(*bytes))
            return m_flow->markQrBroken(); // renders again
    }
    m_qr->setVisible(!state.qrBroken);
    m_qrCaption->setVisible(!state.qrBroken);
    m_qrBroken->setVisible(state.qrBroken);
}

void OnlinePaymentDialog::renderMessage() {
    const onlinePaymentTexts::Message message =
        onlinePaymentTexts::message(m_flow->request(), m_flow->state());
    const QColor colour = colourOf(m_flow->state().method);
    const bool waiting = message.kind == onlinePaymentTexts::MessageKind::Waiting;
    m_messageSpinner->setVisible(waiting);
    m_messageSpinner->setColor(colour);
    m_messageIcon->setVisible(!waiting);
    const bool error = message.kind == onlinePaymentTexts::MessageKind::Error;
    m_messageIcon->setPixmap(svgPixmap(error ? QStringLiteral("error") : QStringLiteral("info"),
                                       error ? theme::danger : theme::textTertiary, 18,
                                       devicePixelRatioF()));
    const QString kind = error ? QStringLiteral("error")
                               : (waiting ? QStringLiteral("waiting") : QStringLiteral("info"));
    for (QWidget* part : {static_cast<QWidget*>(m_message), static_cast<QWidget*>(m_messageText)}) {
        setStyleProperty(part, "kind", kind);
        setStyleProperty(part, "method", methodKey(m_flow->state().method));
    }
    m_messageText->setText(message.lines.join(u'\n'));
}

} // namespace hc
