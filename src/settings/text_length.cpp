#include "settings/text_length.h"

namespace hc::textLength {

namespace {

// Where the character after `index` (a UTF-16 position) begins.
qsizetype nextCharacter(const QString& text, qsizetype index) {
    const bool pair = index + 1 < text.size() && text.at(index).isHighSurrogate() &&
                      text.at(index + 1).isLowSurrogate();
    return index + (pair ? 2 : 1);
}

} // namespace

int codePoints(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); i = nextCharacter(text, i))
        ++count;
    return count;
}

QString limited(const QString& text, int maximum) {
    qsizetype end = 0;
    for (int count = 0; end < text.size() && count < maximum; ++count)
        end = nextCharacter(text, end);
    return end >= text.size() ? text : text.left(end);
}

} // namespace hc::textLength
