#include "session/views/login_brand_panel.h"

#include "session/views/brand_mark.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hc {

namespace {

struct Feature {
    QString icon;
    QString title;
    QString description;
};

QWidget* featureRow(const Feature& feature, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* badge = new QLabel(row);
    badge->setObjectName(QStringLiteral("featureBadge"));
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(svgPixmap(feature.icon, Qt::white, 20, row->devicePixelRatioF()));
    layout->addWidget(badge, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* title = new QLabel(feature.title, row);
    title->setObjectName(QStringLiteral("featureTitle"));
    auto* description = new QLabel(feature.description, row);
    description->setObjectName(QStringLiteral("featureDescription"));
    description->setWordWrap(true);
    text->addWidget(title);
    text->addWidget(description);
    layout->addLayout(text, 1);
    return row;
}

} // namespace

LoginBrandPanel::LoginBrandPanel(const QString& logoPath, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loginBrandPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(64, 56, 64, 40);
    layout->setSpacing(0);

    layout->addStretch(2);
    // The logo sits on a white tile so that its green does not melt into the panel.
    auto* tile = new QFrame(this);
    tile->setObjectName(QStringLiteral("brandLogoTile"));
    tile->setFixedSize(80, 80);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(8, 8, 8, 8);
    tileLayout->addWidget(brandLogo(logoPath, 64, tile));
    layout->addWidget(tile);
    layout->addSpacing(22);
    auto* heading = new QLabel(productName(), this);
    heading->setObjectName(QStringLiteral("brandHeading"));
    heading->setAccessibleName(productName());
    layout->addWidget(heading);
    layout->addSpacing(8);
    auto* subtitle = new QLabel(QStringLiteral("专业的中医诊疗管理系统"), this);
    subtitle->setObjectName(QStringLiteral("brandSubtitle"));
    layout->addWidget(subtitle);
    layout->addSpacing(48);

    const Feature features[] = {
        {QStringLiteral("prescription"), QStringLiteral("一体化开方"),
         QStringLiteral("患者、药材、剂型、配送一页完成")},
        {QStringLiteral("ai"), QStringLiteral("AI 智能协作"),
         QStringLiteral("智能识方、辨证咨询、体质辨识")},
        {QStringLiteral("shield"), QStringLiteral("松岭代煎直连"),
         QStringLiteral("支付后自动提交煎药中心，流程可追踪")},
    };
    for (const Feature& feature : features) {
        layout->addWidget(featureRow(feature, this));
        layout->addSpacing(26);
    }
    layout->addStretch(3);

    auto* footer = new QLabel(QStringLiteral("© %1 · 医生工作站").arg(productName()), this);
    footer->setObjectName(QStringLiteral("brandFooter"));
    layout->addWidget(footer);
}

void LoginBrandPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0, theme::primary);
    fill.setColorAt(1, theme::primary.darker(165));
    painter.fillRect(rect(), fill);

    // Two soft rings give the surface depth without drawing attention.
    painter.setPen(QPen(QColor(255, 255, 255, 22), 1.5));
    painter.setBrush(QColor(255, 255, 255, 10));
    const qreal r = height() * 0.42;
    painter.drawEllipse(QPointF(width() * 0.95, height() * 0.12), r, r);
    painter.drawEllipse(QPointF(width() * 0.05, height() * 1.02), r * 0.8, r * 0.8);
}

} // namespace hc
