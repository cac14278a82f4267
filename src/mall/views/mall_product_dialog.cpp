#include "mall/views/mall_product_dialog.h"

#include "mall/views/mall_product_card.h"
#include "mall/views/mall_style.h"
#include "mall/views/product_picture.h"
#include "ui/activatable_row.h"
#include "ui/busy_button.h"
#include "ui/plain_label.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hc {

namespace {

QLabel* wrappedLabel(const QString& objectName, QWidget* parent) {
    QLabel* label = plainLabel(QString(), objectName, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

MallProductDialog::MallProductDialog(QWidget* host)
    : BaseModal(host), m_picture(new ProductPicture(10)),
      m_name(wrappedLabel(QStringLiteral("detailName"), nullptr)),
      m_subtitle(wrappedLabel(QStringLiteral("detailSubtitle"), nullptr)),
      m_pointsTag(wrappedLabel(QStringLiteral("detailTag"), nullptr)),
      m_stockTag(wrappedLabel(QStringLiteral("detailTag"), nullptr)),
      m_description(wrappedLabel(QStringLiteral("detailText"), nullptr)),
      m_minus(new QPushButton(QStringLiteral("−"))), m_quantityLabel(new QLabel),
      m_plus(new QPushButton(QStringLiteral("+"))),
      m_total(wrappedLabel(QStringLiteral("detailTotal"), nullptr)),
      m_order(new BusyButton(QString())) {
    applyMallStyle(this);
    setTitle(QStringLiteral("商品详情"));
    setPanelWidth(820);
    setBodyPadding(false);
    setMaskClosable(true);

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(24, 16, 24, 24);
    row->setSpacing(24);
    m_picture->setFixedSize(320, 260);
    row->addWidget(m_picture, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(m_name);
    column->addWidget(m_subtitle);
    auto* tags = new QHBoxLayout;
    tags->setSpacing(8);
    m_pointsTag->setWordWrap(false);
    m_stockTag->setWordWrap(false);
    m_stockTag->setProperty("kind", QStringLiteral("stock"));
    tags->addWidget(m_pointsTag);
    tags->addWidget(m_stockTag);
    tags->addStretch(1);
    column->addLayout(tags);

    column->addSpacing(4);
    auto* descriptionHeading = wrappedLabel(QStringLiteral("detailHeading"), body);
    descriptionHeading->setText(QStringLiteral("商品说明"));
    column->addWidget(descriptionHeading);
    column->addWidget(m_description);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(10);
    m_pointsChoice = makeChoice(QStringLiteral("积分兑换"), &m_pointsLine);
    m_cashChoice = makeChoice(QStringLiteral("现金购买"), &m_cashLine);
    choices->addWidget(m_pointsChoice, 1);
    choices->addWidget(m_cashChoice, 1);
    column->addSpacing(4);
    column->addLayout(choices);
    connect(m_pointsChoice, &ActivatableRow::triggered, this,
            [this] { chooseMode(MallPaymentMode::Points); });
    connect(m_cashChoice, &ActivatableRow::triggered, this,
            [this] { chooseMode(MallPaymentMode::Cash); });

    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(8);
    auto* quantityCaption = wrappedLabel(QStringLiteral("detailHeading"), body);
    quantityCaption->setText(QStringLiteral("数量"));
    m_minus->setObjectName(QStringLiteral("stepperButton"));
    m_minus->setAccessibleName(QStringLiteral("减少数量"));
    m_minus->setToolTip(QStringLiteral("减少数量"));
    m_plus->setObjectName(QStringLiteral("stepperButton"));
    m_plus->setAccessibleName(QStringLiteral("增加数量"));
    m_plus->setToolTip(QStringLiteral("增加数量"));
    m_quantityLabel->setObjectName(QStringLiteral("quantityValue"));
    stepper->addWidget(quantityCaption);
    stepper->addSpacing(8);
    stepper->addWidget(m_minus);
    stepper->addWidget(m_quantityLabel);
    stepper->addWidget(m_plus);
    stepper->addStretch(1);
    column->addLayout(stepper);
    connect(m_minus, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { step(1); });

    column->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->addWidget(m_total, 1);
    m_order->setProperty("variant", QStringLiteral("primary"));
    m_order->setMinimumWidth(132);
    m_order->setCursor(Qt::PointingHandCursor);
    footer->addWidget(m_order);
    column->addLayout(footer);
    connect(m_order, &QPushButton::clicked, this, [this] {
        if (!m_busy && m_product.purchasable())
            Q_EMIT orderRequested(m_mode, m_quantity);
    });

    row->addLayout(column, 1);
    bodyLayout()->addWidget(body);
}

ActivatableRow* MallProductDialog::makeChoice(const QString& title, QLabel** line) {
    auto* choice = new ActivatableRow;
    choice->setObjectName(QStringLiteral("choiceCard"));
    choice->setAttribute(Qt::WA_StyledBackground);
    choice->setAccessibleName(title);
    auto* row = new QHBoxLayout(choice);
    row->setContentsMargins(14, 10, 12, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, choice);
    titleLabel->setObjectName(QStringLiteral("choiceTitle"));
    *line = new QLabel(choice);
    (*line)->setObjectName(QStringLiteral("choiceLine"));
    texts->addWidget(titleLabel);
    texts->addWidget(*line);
    row->addLayout(texts, 1);
    auto* tick = new QLabel(choice);
    tick->setObjectName(QStringLiteral("choiceTick"));
    tick->setPixmap(svgPixmap(QStringLiteral("success"), theme::primary, 18, devicePixelRatioF()));
    row->addWidget(tick, 0, Qt::AlignVCenter);
    return choice;
}

ActivatableRow* MallProductDialog::modeChoice(MallPaymentMode mode) const {
    return mode == MallPaymentMode::Points ? m_pointsChoice : m_cashChoice;
}

void MallProductDialog::showProduct(const MallProduct& product, RequestLayer& requests,
                                    const QString& apiHost) {
    m_product = product;
    m_mode = product.firstMode();
    m_quantity = 1;
    m_busy = false;
    m_picture->load(requests, productImageAddress(product, apiHost), apiHost);
    m_name->setText(product.name);
    m_subtitle->setText(product.subtitle);
    m_subtitle->setVisible(!product.subtitle.isEmpty());
    m_pointsTag->setText(productPointsText(product));
    m_pointsTag->setVisible(product.offers(MallPaymentMode::Points));
    m_stockTag->setText(stockText(product.stock));
    const QString description = product.description.trimmed();
    m_description->setText(description.isEmpty() ? QStringLiteral("暂无详细说明") : description);
    m_pointsLine->setText(QStringLiteral("%1积分/件").arg(product.pointsPrice));
    m_cashLine->setText(QStringLiteral("¥%1/件").arg(product.cashPrice, 0, 'f', 2));
    m_pointsChoice->setVisible(product.offers(MallPaymentMode::Points));
    m_cashChoice->setVisible(product.offers(MallPaymentMode::Cash));
    render();
}

void MallProductDialog::setAvailablePoints(std::optional<qint64> points) {
    m_availablePoints = points;
    render();
}

bool MallProductDialog::canAddOne() const {
    return canIncreaseQuantity(m_quantity, m_product.stock) &&
           (m_mode != MallPaymentMode::Points ||
            pointsCoverOneMore(m_quantity, m_product.pointsPrice, m_availablePoints));
}

void MallProductDialog::chooseMode(MallPaymentMode mode) {
    if (m_busy || !m_product.offers(mode))
        return;
    m_mode = mode;
    // Back to what the points cover, keeping at least one piece.
    while (m_mode == MallPaymentMode::Points && m_quantity > 1 &&
           !pointsCoverOneMore(m_quantity - 1, m_product.pointsPrice, m_availablePoints))
        --m_quantity;
    render();
}

void MallProductDialog::step(int by) {
    if (m_busy)
        return;
    if (by < 0 && canDecreaseQuantity(m_quantity))
        --m_quantity;
    else if (by > 0 && canAddOne())
        ++m_quantity;
    render();
}

void MallProductDialog::setBusy(bool busy) {
    m_busy = busy;
    render();
}

void MallProductDialog::render() {
    for (ActivatableRow* choice : {m_pointsChoice, m_cashChoice}) {
        const bool selected = (choice == m_pointsChoice) == (m_mode == MallPaymentMode::Points);
        choice->setProperty("selected", selected);
        choice->findChild<QLabel*>(QStringLiteral("choiceTick"))->setVisible(selected);
        choice->setEnabled(!m_busy);
        choice->style()->unpolish(choice);
        choice->style()->polish(choice);
    }
    const bool purchasable = m_product.purchasable();
    m_quantityLabel->setText(QString::number(m_quantity));
    m_minus->setEnabled(purchasable && !m_busy && canDecreaseQuantity(m_quantity));
    m_plus->setEnabled(purchasable && !m_busy && canAddOne());
    m_total->setText(purchasable ? mallTotalText(m_product, m_mode, m_quantity)
                                 : QStringLiteral("该商品暂不支持兑换或购买"));
    // Not a total: the refusal reads in the muted text colour.
    m_total->setProperty("muted", !purchasable);
    m_total->style()->unpolish(m_total);
    m_total->style()->polish(m_total);
    if (!purchasable)
        m_order->setLabel(QStringLiteral("暂不可购买"));
    else
        m_order->setLabel(m_mode == MallPaymentMode::Points ? QStringLiteral("立即兑换")
                                                            : QStringLiteral("立即购买"));
    m_order->setBusy(m_busy);
    m_order->setEnabled(purchasable && !m_busy);
}

} // namespace hc
