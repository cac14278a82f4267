#pragma once

#include "prescription/draft_state.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace hc {

// At least one point, not only breaks.
bool hasInk(const SignaturePoints& points);

// Pointer input on the signature pad turned into points. One pointer draws at a time; a stroke
// ends with exactly one break, however often the pointer is lifted.
class SignatureRecorder {
public:
    explicit SignatureRecorder(SignaturePoints points = {}) : m_points(std::move(points)) {}

    const SignaturePoints& points() const { return m_points; }
    bool isDrawing() const { return m_active.has_value(); }

    // The position relative to the surface's top-left corner as fractions of its size (each at
    // least 1), clamped to 0…1.
    static QPointF fractionOf(QPointF position, QSizeF surface);

    // False when another pointer is drawing.
    bool press(int pointer, QPointF position, QSizeF surface);
    // True when a point was added: moves under 0.001 of the surface are dropped.
    bool move(int pointer, QPointF position, QSizeF surface);
    // Up, cancel or lost capture of the drawing pointer; false for any other pointer.
    bool release(int pointer);
    // True when there was anything to forget.
    bool clear();

private:
    void endStroke();

    SignaturePoints m_points;
    std::optional<int> m_active;
};

} // namespace hc
