#include "settings/views/multiplier_slider.h"

#include "settings/price_multiplier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QVBoxLayout>

namespace hc {

namespace {

QLabel* endLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("multiplierEnd"));
    return label;
}

} // namespace

MultiplierSlider::MultiplierSlider(QWidget* parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this)), m_current(new QLabel(this)) {
    using namespace priceMultiplier;
    m_slider->setObjectName(QStringLiteral("multiplierSlider"));
    m_slider->setRange(toSteps(minimum), toSteps(maximum));
    m_slider->setSingleStep(1);
    m_slider->setPageStep(stepsPerUnit);
    m_slider->setCursor(Qt::PointingHandCursor);
    m_slider->setAccessibleName(QStringLiteral("价格系数"));
    m_current->setObjectName(QStringLiteral("multiplierCurrent"));

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(endLabel(QStringLiteral("1x"), this));
    row->addWidget(m_slider, 1);
    row->addWidget(endLabel(QStringLiteral("10x"), this));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(row);
    column->addWidget(m_current);

    connect(m_slider, &QSlider::valueChanged, this, [this](int steps) {
        const double value = fromSteps(steps);
        display(value);
        if (m_setting)
            return;
        if (m_slider->isSliderDown()) {
            // The tooltip rides along with the handle while it is dragged.
            QStyleOptionSlider option;
            option.initFrom(m_slider);
            option.minimum = m_slider->minimum();
            option.maximum = m_slider->maximum();
            option.sliderPosition = steps;
            option.orientation = Qt::Horizontal;
            const QRect handle = m_slider->style()->subControlRect(
                QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_slider);
            QToolTip::showText(m_slider->mapToGlobal(handle.topLeft()), valueText(value), m_slider);
        }
        Q_EMIT moved(value);
    });
    display(minimum);
}

double MultiplierSlider::value() const {
    return priceMultiplier::fromSteps(m_slider->value());
}

void MultiplierSlider::setValue(double value) {
    m_setting = true;
    m_slider->setValue(priceMultiplier::toSteps(value));
    m_setting = false;
    display(this->value());
}

QString MultiplierSlider::currentText() const {
    return m_current->text();
}

void MultiplierSlider::display(double value) {
    m_slider->setToolTip(priceMultiplier::valueText(value));
    m_current->setText(priceMultiplier::currentText(value));
}

} // namespace hc
