#pragma once

#include <QString>

namespace hc::demo {

// A scannable QR code of the text as a "data:image/png;base64," address; an empty text when the
// text cannot be encoded.
QString paymentQrDataAddress(const QString& text);

} // namespace hc::demo
