#pragma once

#include <QString>

namespace hc::demo {

// Whether a keyword typed in Latin letters spells the sample name in pinyin: its full spelling,
// its initials, or any mix of syllable beginnings from one syllable on ("hq", "huangqi", "huangq",
// "hqi" all find 黄芪). Case, blanks and the apostrophes of an input method are ignored; "v" and
// "u" both stand for "ü". A name without a spelling in the tables, or a keyword with anything
// but Latin letters, never fits.
bool pinyinFits(const QString& name, const QString& keyword);

} // namespace hc::demo
