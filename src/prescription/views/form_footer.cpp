#include "prescription/views/form_footer.h"

#include "core/formats.h"
#include "prescription/prescription_form.h"
#include "prescription/views/form_style.h"
#include "ui/spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

QString shown(const std::optional<double>& amount) {
    return amount ? moneyText(*amount) : QStringLiteral("--");
}

QWidget* feeCell(const QString& caption, QLabel* value) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(plainLabel(caption, QStringLiteral("rxFeeCaption")));
    column->addWidget(value);
    return cell;
}

} // namespace

FeeStrip::FeeStrip(QWidget* parent)
    : QFrame(parent), m_medicine(plainLabel(QString(), QStringLiteral("rxFeeValue"))),
      m_shipping(plainLabel(QString(), QStringLiteral("rxFeeValue"))),
      m_processing(plainLabel(QString(), QStringLiteral("rxFeeValue"))), m_packagingCell(nullptr),
      m_packaging(plainLabel(QString(), QStringLiteral("rxFeeValue"))), m_corporate(new QWidget),
      m_payment(new QWidget), m_methods(new QHBoxLayout),
      m_delegateHint(
          plainLabel(QStringLiteral("发送二维码或链接给患者微信支付"), QStringLiteral("rxMuted"))) {
    setObjectName(QStringLiteral("rxPanel"));
    setAttribute(Qt::WA_StyledBackground);
    m_medicine->setToolTip(QStringLiteral("双击切换显示"));
    m_medicine->installEventFilter(this);
    m_packagingCell = feeCell(QStringLiteral("发货包装费"), m_packaging);

    auto* fees = new QHBoxLayout;
    fees->setSpacing(40);
    fees->addWidget(feeCell(QStringLiteral("药材费"), m_medicine));
    fees->addWidget(feeCell(QStringLiteral("邮费"), m_shipping));
    fees->addWidget(feeCell(QStringLiteral("制作费"), m_processing));
    fees->addWidget(m_packagingCell);
    fees->addStretch(1);

    auto* corporateRow = new QHBoxLayout(m_corporate);
    corporateRow->setContentsMargins(0, 0, 0, 0);
    corporateRow->setSpacing(12);
    corporateRow->addWidget(
        plainLabel(QStringLiteral("企业大客户免支付"), QStringLiteral("rxPrimary")));
    corporateRow->addWidget(
        plainLabel(QStringLiteral("提交后自动提交松岭，等待接方"), QStringLiteral("rxMuted")));
    corporateRow->addStretch(1);

    auto* paymentRow = new QHBoxLayout(m_payment);
    paymentRow->setContentsMargins(0, 0, 0, 0);
    paymentRow->setSpacing(12);
    paymentRow->addWidget(plainLabel(QStringLiteral("支付方式"), QStringLiteral("rxCaption")));
    m_methods->setSpacing(8);
    paymentRow->addLayout(m_methods);
    paymentRow->addWidget(m_delegateHint);
    paymentRow->addStretch(1);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #F0F2F4;"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    column->addLayout(fees);
    column->addWidget(divider);
    column->addWidget(m_corporate);
    column->addWidget(m_payment);
}

bool FeeStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_medicine && event->type() == QEvent::MouseButtonDblClick) {
        Q_EMIT realPriceToggled();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

QPushButton* FeeStrip::methodButton(const QString& method) const {
    for (QPushButton* button : m_methodButtons) {
        if (button->property("method").toString() == method)
            return button;
    }
    return nullptr;
}

void FeeStrip::render(const PrescriptionForm& form) {
    m_medicine->setText(shown(form.shownMedicineFee()));
    m_shipping->setText(shown(form.shownShippingFee()));
    m_processing->setText(shown(form.shownProcessingFee()));
    m_packagingCell->setVisible(form.draft().calculation.has_value());
    m_packaging->setText(moneyText(form.packagingFee()));

    const FormChoices& choices = form.choices();
    m_corporate->setVisible(choices.corporate);
    m_payment->setVisible(!choices.corporate);
    const QList<PaymentOption> options = form.paymentOptions();
    bool same = options.size() == m_methodButtons.size();
    for (qsizetype i = 0; same && i < options.size(); ++i)
        same = m_methodButtons.at(i)->property("method").toString() == options.at(i).method;
    if (!same) {
        qDeleteAll(m_methodButtons);
        m_methodButtons.clear();
        for (const PaymentOption& option : options) {
            auto* button = new QPushButton(option.label);
            button->setObjectName(QStringLiteral("rxMethod"));
            button->setCheckable(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setProperty("method", option.method);
            connect(button, &QPushButton::clicked, this,
                    [this, method = option.method] { Q_EMIT methodChosen(method); });
            m_methods->addWidget(button);
            m_methodButtons.append(button);
        }
    }
    for (QPushButton* button : std::as_const(m_methodButtons)) {
        button->setChecked(button->property("method").toString() == choices.method);
        button->setEnabled(!choices.submitting);
    }
    m_delegateHint->setVisible(choices.method == u"delegate");
}

QStringList FeeStrip::fees() const {
    QStringList all{QStringLiteral("药材费=") + m_medicine->text(),
                    QStringLiteral("邮费=") + m_shipping->text(),
                    QStringLiteral("制作费=") + m_processing->text()};
    if (!m_packagingCell->isHidden())
        all.append(QStringLiteral("发货包装费=") + m_packaging->text());
    return all;
}

// ---- pay bar ---------------------------------------------------------------------------------

PayBar::PayBar(QWidget* parent)
    : QFrame(parent), m_hint(plainLabel(QString(), QStringLiteral("rxHint"))),
      m_spinner(new Spinner(16)),
      m_calculating(plainLabel(QStringLiteral("正在计算费用..."), QStringLiteral("rxMuted"))),
      m_totalCaption(plainLabel(QStringLiteral("合计："), QStringLiteral("rxTotalCaption"))),
      m_total(plainLabel(QString(), QStringLiteral("rxTotal"))),
      m_error(plainLabel(QString(), QStringLiteral("rxHint"))),
      m_retry(new QPushButton(QStringLiteral("重试"))), m_submit(new QPushButton) {
    setObjectName(QStringLiteral("rxPayBar"));
    setAttribute(Qt::WA_StyledBackground);
    m_submit->setObjectName(QStringLiteral("rxSubmit"));
    m_submit->setProperty("variant", QStringLiteral("primary"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_submit, &QPushButton::clicked, this, &PayBar::submitPressed);
    connect(m_retry, &QPushButton::clicked, this, &PayBar::retryPressed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(10);
    row->addWidget(m_hint);
    row->addWidget(m_spinner);
    row->addWidget(m_calculating);
    row->addWidget(m_error);
    row->addWidget(m_retry);
    row->addStretch(1);
    row->addWidget(m_totalCaption);
    row->addWidget(m_total);
    row->addSpacing(12);
    row->addWidget(m_submit);
}

void PayBar::render(const PrescriptionForm& form) {
    const DraftState& draft = form.draft();
    const bool ready = form.ready();
    const bool calculating = ready && draft.isCalculating;
    const bool priced = ready && !calculating && draft.calculation.has_value();
    const bool failed = ready && !calculating && !priced;
    m_hint->setText(form.payHint());
    m_hint->setVisible(!ready);
    m_spinner->setVisible(calculating);
    m_calculating->setVisible(calculating);
    m_totalCaption->setVisible(priced);
    m_total->setVisible(priced);
    if (const auto amounts = form.shownAmounts())
        m_total->setText(moneyText(amounts->total));
    m_error->setText(draft.calculationError.value_or(QStringLiteral("费用尚未计算，请重试")));
    m_error->setVisible(failed);
    m_retry->setVisible(failed);
    m_submit->setText(form.submitLabel());
    m_submit->setEnabled(form.submitEnabled());
}

QString PayBar::statusText() const {
    for (QLabel* label : {m_hint, m_calculating, m_error}) {
        if (!label->isHidden())
            return label->text();
    }
    return m_total->isHidden() ? QString() : m_totalCaption->text() + m_total->text();
}

void PayBar::mouseDoubleClickEvent(QMouseEvent* event) {
    Q_EMIT realPriceToggled();
    QFrame::mouseDoubleClickEvent(event);
}

} // namespace hc
