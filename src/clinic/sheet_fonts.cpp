#include "clinic/sheet_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

namespace hc {

namespace {

// Installed: <prefix>/bin/hechuan-doctor and <prefix>/share/hechuan-doctor/fonts. In a build
// folder the fonts sit in <build>/share/hechuan-doctor/fonts, one or two levels above the
// program, the tests and the tools.
QString registerPrintFonts() {
    const QString home = QCoreApplication::applicationDirPath();
    const QStringList folders{home + u"/../share/hechuan-doctor/fonts",
                              home + u"/../../share/hechuan-doctor/fonts"};
    for (const QString& folder : folders) {
        const QDir fonts(folder);
        const QStringList files =
            fonts.entryList({QStringLiteral("HechuanSheetSans-*.otf")}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            continue;
        QString family;
        for (const QString& file : files) {
            const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
            if (id >= 0 && family.isEmpty())
                family = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        return family;
    }
    return {};
}

} // namespace

const QString& sheetPrintFamily() {
    static const QString family = registerPrintFonts();
    return family;
}

} // namespace hc
