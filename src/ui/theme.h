#pragma once

#include <QColor>
#include <QStringList>

class QApplication;

// The workstation's colours. The style sheet (resources/theme/) uses the same values; widgets
// that paint themselves take them from here.
namespace hc::theme {

inline const QColor pageBackground{243, 245, 247};
inline const QColor surface{0xFF, 0xFF, 0xFF};
inline const QColor surfaceMuted{0xF7, 0xF8, 0xFA};
inline const QColor border{0xE4, 0xE7, 0xEB};
inline const QColor borderStrong{0xD0, 0xD5, 0xDB};

inline const QColor textPrimary{0x1F, 0x23, 0x29};
inline const QColor textSecondary{0x5C, 0x64, 0x6E};
inline const QColor textTertiary{0x8F, 0x95, 0x9E};
inline const QColor textOnDark{0xF2, 0xF5, 0xF3};

inline const QColor primary{0x1F, 0x8A, 0x65};
inline const QColor primaryHover{0x18, 0x75, 0x55};
inline const QColor primarySoft{0xE7, 0xF4, 0xEE};

inline const QColor success{0x2F, 0xA3, 0x6B};
inline const QColor successSoft{0xE9, 0xF7, 0xEF};
inline const QColor warning{0xD9, 0x8B, 0x1A};
inline const QColor warningSoft{0xFD, 0xF4, 0xE4};
inline const QColor danger{0xD9, 0x3F, 0x3F};
inline const QColor dangerHover{0xBF, 0x33, 0x33};
inline const QColor dangerSoft{0xFC, 0xEC, 0xEC};
inline const QColor info{0x2F, 0x76, 0xD2};
inline const QColor infoSoft{0xE9, 0xF1, 0xFC};

inline const QColor titleBarDark{0x17, 0x2A, 0x24};
inline const QColor titleBarLight{243, 245, 247};
inline const QColor skeleton{0xE9, 0xEC, 0xEF};
inline const QColor backdrop{0x10, 0x18, 0x16, 0x73};
inline const QColor windowBorder{0x00, 0x00, 0x00, 0x2E};

// The Chinese UI font families, the platform's own first.
QStringList uiFontFamilies();
// Applies the style sheet, the font family list and a light palette, whatever the system uses.
void apply(QApplication& app);
// At start-up the whole style sheet would hold back the first window: the splash is drawn with
// its own part of it, and the rest follows once that window is on screen.
void applyStartScreen(QApplication& app);
void completeStyleSheet(QApplication& app);

} // namespace hc::theme
