#include "clinic/sheet_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

namespace hc {

// Installed: <prefix>/bin/hechuan-doctor and <prefix>/share/hechuan-doctor/fonts. In a build
// folder the fonts sit in <build>/share/hechuan-doctor/fonts, one or two levels above the
// program, the tests and the tools.
PrintFonts::PrintFonts() {
    const QString home = QCoreApplication::applicationDirPath();
    const QStringList folders{home + u"/../share/hechuan-doctor/fonts",
                              home + u"/../../share/hechuan-doctor/fonts"};
    for (const QString& folder : folders) {
        const QDir fonts(folder);
        const QStringList files =
            fonts.entryList({QStringLiteral("HechuanSheetSans-*.otf")}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            continue;
        for (const QString& file : files) {
            const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
            if (id < 0)
                continue;
            m_ids.append(id);
            if (m_family.isEmpty())
                m_family = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        return;
    }
}

PrintFonts::~PrintFonts() {
    for (const int id : std::as_const(m_ids))
        QFontDatabase::removeApplicationFont(id);
}

std::shared_ptr<const PrintFonts> holdPrintFonts() {
    static std::weak_ptr<const PrintFonts> held;
    std::shared_ptr<const PrintFonts> fonts = held.lock();
    if (!fonts) {
        fonts = std::make_shared<const PrintFonts>();
        held = fonts;
    }
    return fonts;
}

} // namespace hc
