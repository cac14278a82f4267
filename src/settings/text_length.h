#pragma once

#include <QString>

// Lengths as the doctor counts characters: a character outside the basic plane (a surrogate
// pair in UTF-16) is one character.
namespace hc::textLength {

int codePoints(const QString& text);
// The first `maximum` characters; a surrogate pair is kept whole or dropped whole.
QString limited(const QString& text, int maximum);

} // namespace hc::textLength
