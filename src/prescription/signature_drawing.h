#pragma once

#include "prescription/draft_state.h"

#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace hc {

// The signature picture: 420 × 150 logical pixels drawn at three times the resolution.
inline constexpr QSize signatureLogicalSize{420, 150};
inline constexpr int signatureScale = 3;

// min(4.5, max(2.5, min(width, height) × 0.012)) logical pixels.
double signatureLineWidth(QSizeF size);

// Segments between neighbouring points, a dot of the line width where a stroke ends, in ink
// #111827 with round caps and joins; points are fractions of `size`.
void drawSignature(QPainter& painter, const SignaturePoints& points, QSizeF size);

// The points on white at 1260 × 450 pixels as a PNG data address; nothing when encoding fails.
std::optional<QString> renderSignaturePng(const SignaturePoints& points);

} // namespace hc
