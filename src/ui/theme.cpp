#include "ui/theme.h"

#include "ui/qt_translations.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>

namespace hc::theme {

// The platform's own Chinese UI font first: every family that is missing costs a font look-up
// before the first screen can be drawn.
QStringList uiFontFamilies() {
#if defined(Q_OS_WIN)
    return {QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Noto Sans CJK SC")};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("PingFang SC"), QStringLiteral("Noto Sans CJK SC")};
#else
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
            QStringLiteral("Microsoft YaHei UI"), QStringLiteral("PingFang SC")};
#endif
}

namespace {

QString sheet(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString startSheet() {
    return sheet(QStringLiteral(":/theme/start.qss"));
}

QString wholeSheet() {
    return startSheet() + sheet(QStringLiteral(":/theme/screens.qss"));
}

void applyBase(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installQtTranslations(app);
    QFont font = app.font();
    font.setFamilies(uiFontFamilies());
    font.setPixelSize(14);
    app.setFont(font);

    // Light only: native controls must not turn dark with the system scheme.
    QPalette palette;
    palette.setColor(QPalette::Window, pageBackground);
    palette.setColor(QPalette::WindowText, textPrimary);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, surfaceMuted);
    palette.setColor(QPalette::Text, textPrimary);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, textPrimary);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::HighlightedText, surface);
    palette.setColor(QPalette::ToolTipBase, textPrimary);
    palette.setColor(QPalette::ToolTipText, surface);
    palette.setColor(QPalette::PlaceholderText, textTertiary);
    palette.setColor(QPalette::Link, primary);
    palette.setColor(QPalette::Disabled, QPalette::Text, textTertiary);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, textTertiary);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, textTertiary);
    app.setPalette(palette);
}

} // namespace

void apply(QApplication& app) {
    applyBase(app);
    app.setStyleSheet(wholeSheet());
}

void applyStartScreen(QApplication& app) {
    applyBase(app);
    app.setStyleSheet(startSheet());
}

void completeStyleSheet(QApplication& app) {
    app.setStyleSheet(wholeSheet());
}

} // namespace hc::theme
