#include "clinic/views/records_parts.h"

#include "clinic/records_presentation.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hc {

RecordsRefreshButton::RecordsRefreshButton(QWidget* parent)
    : QToolButton(parent), m_turn(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("roundRefresh"));
    setToolTip(QStringLiteral("刷新"));
    setAccessibleName(QStringLiteral("刷新"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(38, 38);
    m_turn->setStartValue(0);
    m_turn->setEndValue(360);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toInt();
        update();
    });
}

void RecordsRefreshButton::setLoading(bool loading) {
    setEnabled(!loading);
    if (loading) {
        m_turn->start();
    } else {
        m_turn->stop();
        m_angle = 0;
        update();
    }
}

void RecordsRefreshButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = underMouse() && isEnabled();
    painter.setPen(QPen(hovered ? theme::primary : theme::borderStrong, 1));
    painter.setBrush(hovered ? theme::primarySoft : theme::surface);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const int size = 18;
    const QPixmap icon =
        svgPixmap(QStringLiteral("refresh"), isEnabled() ? theme::textSecondary : theme::primary,
                  size, devicePixelRatioF());
    painter.translate(rect().center() + QPointF(0.5, 0.5));
    painter.rotate(m_angle);
    painter.drawPixmap(QPointF(-size / 2.0, -size / 2.0), icon);
}

RecordsStatisticsStrip::RecordsStatisticsStrip(QWidget* parent)
    : StatTiles({QStringLiteral("处方总数"), QStringLiteral("待支付"), QStringLiteral("制作中"),
                 QStringLiteral("已完成"), QStringLiteral("本月金额")},
                parent) {}

void RecordsStatisticsStrip::setStatistics(const std::optional<RecordsStatistics>& statistics) {
    if (!statistics) {
        setValues(QStringList(values().size(), QStringLiteral("--")));
        return;
    }
    setValues({QString::number(statistics->total), QString::number(statistics->pending),
               QString::number(statistics->processing), QString::number(statistics->completed),
               amountText(statistics->monthlyAmount)});
}

RecordsStatePage::RecordsStatePage(const QString& iconName, const QColor& iconColour,
                                   const QString& text, const QString& buttonText, QWidget* parent)
    : QWidget(parent), m_text(new QLabel(text, this)), m_hint(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 40, 24, 40);
    column->setSpacing(12);
    column->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("emptyIcon"));
    icon->setFixedSize(72, 72);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(svgPixmap(iconName, iconColour, 34, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_text->setObjectName(QStringLiteral("emptyText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    m_hint->setObjectName(QStringLiteral("emptyHint"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->hide();
    column->addWidget(m_hint);
    if (!buttonText.isEmpty()) {
        m_button = new QPushButton(buttonText, this);
        m_button->setCursor(Qt::PointingHandCursor);
        column->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

void RecordsStatePage::setText(const QString& text) {
    m_text->setText(text);
}

QString RecordsStatePage::text() const {
    return m_text->text();
}

void RecordsStatePage::setHint(const QString& hint) {
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

QString RecordsStatePage::hint() const {
    return m_hint->text();
}

} // namespace hc
