#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace hc {

// The program's own print fonts: the installed CJK faces without radical entries in their
// character map (cmake/make_print_font.py), so that the text of an exported PDF reads 方 and not
// the radical ⽅ drawn by the same glyph. They are registered with the font database only while
// a sheet holds them: their outlines are some 30 MB, and a doctor prints now and then.
class PrintFonts {
public:
    PrintFonts();
    ~PrintFonts();
    PrintFonts(const PrintFonts&) = delete;
    PrintFonts& operator=(const PrintFonts&) = delete;

    // Empty when they are not there: a build without them prints with the system's fonts.
    const QString& family() const { return m_family; }

private:
    QList<int> m_ids;
    QString m_family;
};

// The registration every sheet alive shares; the last holder's end takes the fonts out again.
// Main thread only.
std::shared_ptr<const PrintFonts> holdPrintFonts();

} // namespace hc
