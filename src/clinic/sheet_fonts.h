#pragma once

#include <QString>

namespace hc {

// The family of the program's own print fonts, registered at the first call; empty when they
// are not there (a build without them prints with the system's fonts). They are the installed
// CJK faces without radical entries in their character map (cmake/make_print_font.py), so that
// the text of an exported PDF reads 方 and not the radical ⽅ drawn by the same glyph.
const QString& sheetPrintFamily();

} // namespace hc
