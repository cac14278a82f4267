#include "mall/views/mall_product_card.h"

#include "mall/views/product_picture.h"
#include "ui/clamped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hc {

QString productPointsText(const MallProduct& product) {
    return product.offers(MallPaymentMode::Points)
               ? QStringLiteral("%1积分").arg(product.pointsPrice)
               : QString();
}

QString productCashText(const MallProduct& product) {
    if (!product.offers(MallPaymentMode::Cash))
        return QString();
    const QString price = QStringLiteral("¥%1").arg(product.cashPrice, 0, 'f', 2);
    return product.offers(MallPaymentMode::Points) ? QStringLiteral("或 ") + price : price;
}

MallProductCard::MallProductCard(const MallProduct& product, QWidget* parent)
    : ActivatableRow(parent), m_product(product), m_picture(new ProductPicture(8, this)) {
    setObjectName(QStringLiteral("productCard"));
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(product.name);
    setFixedHeight(cardHeight);
    setMinimumWidth(196);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 12);
    column->setSpacing(6);
    m_picture->setFixedHeight(150);
    column->addWidget(m_picture);

    const QString flag = product.isHot        ? QStringLiteral("热兑")
                         : product.isFeatured ? QStringLiteral("精选")
                                              : QString();
    if (!flag.isEmpty()) {
        auto* badge = new QLabel(flag, m_picture);
        badge->setObjectName(QStringLiteral("productFlag"));
        badge->setProperty("kind",
                           product.isHot ? QStringLiteral("hot") : QStringLiteral("featured"));
        badge->adjustSize();
        badge->move(8, 8);
    }

    auto* name = new ClampedLabel(2, this);
    name->setObjectName(QStringLiteral("productName"));
    name->setText(product.name);
    column->addSpacing(4);
    column->addWidget(name);
    if (!product.subtitle.isEmpty()) {
        auto* subtitle = new ClampedLabel(1, this);
        subtitle->setObjectName(QStringLiteral("productSubtitle"));
        subtitle->setText(product.subtitle);
        column->addWidget(subtitle);
    }
    column->addStretch(1);

    auto* prices = new QHBoxLayout;
    prices->setSpacing(6);
    const QString points = productPointsText(product);
    if (!points.isEmpty()) {
        auto* pointsLabel = new QLabel(points, this);
        pointsLabel->setObjectName(QStringLiteral("productPoints"));
        prices->addWidget(pointsLabel, 0, Qt::AlignBaseline);
    }
    const QString cash = productCashText(product);
    if (!cash.isEmpty()) {
        auto* cashLabel = new QLabel(cash, this);
        cashLabel->setObjectName(points.isEmpty() ? QStringLiteral("productPoints")
                                                  : QStringLiteral("productCash"));
        prices->addWidget(cashLabel, 0, Qt::AlignBaseline);
    }
    prices->addStretch(1);
    column->addLayout(prices);
}

void MallProductCard::loadPicture(RequestLayer& requests, const QString& apiHost) {
    m_picture->load(requests, productImageAddress(m_product, apiHost), apiHost);
}

} // namespace hc
