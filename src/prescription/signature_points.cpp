#include "prescription/signature_points.h"

#include <QLineF>

#include <algorithm>

namespace hc {

namespace {

constexpr double minimumStep = 0.001;

bool endsWithPoint(const SignaturePoints& points) {
    return !points.isEmpty() && points.last().has_value();
}

} // namespace

bool hasInk(const SignaturePoints& points) {
    return std::any_of(points.cbegin(), points.cend(),
                       [](const std::optional<QPointF>& entry) { return entry.has_value(); });
}

QPointF SignatureRecorder::fractionOf(QPointF position, QSizeF surface) {
    const double width = std::max(1.0, surface.width());
    const double height = std::max(1.0, surface.height());
    return {std::clamp(position.x() / width, 0.0, 1.0),
            std::clamp(position.y() / height, 0.0, 1.0)};
}

bool SignatureRecorder::press(int pointer, QPointF position, QSizeF surface) {
    if (m_active)
        return false;
    m_active = pointer;
    if (endsWithPoint(m_points))
        m_points.append(std::nullopt);
    m_points.append(fractionOf(position, surface));
    return true;
}

bool SignatureRecorder::move(int pointer, QPointF position, QSizeF surface) {
    if (m_active != pointer)
        return false;
    const QPointF point = fractionOf(position, surface);
    if (endsWithPoint(m_points) && QLineF(*m_points.last(), point).length() < minimumStep)
        return false;
    m_points.append(point);
    return true;
}

bool SignatureRecorder::release(int pointer) {
    if (m_active != pointer)
        return false;
    m_active.reset();
    endStroke();
    return true;
}

bool SignatureRecorder::clear() {
    if (m_points.isEmpty() && !m_active)
        return false;
    m_active.reset();
    m_points.clear();
    return true;
}

void SignatureRecorder::endStroke() {
    if (endsWithPoint(m_points))
        m_points.append(std::nullopt);
}

} // namespace hc
