#include "support/screenshots.h"

#include <QDir>
#include <QTest>
#include <QWidget>

namespace hc::test {

std::optional<QString> screenshotDir() {
    const QString dir = qEnvironmentVariable("HC_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

void saveScreenshot(QWidget* widget, const QString& name, int settleMs) {
    const auto dir = screenshotDir();
    if (!dir)
        return;
    QTest::qWait(settleMs);
    QDir().mkpath(*dir);
    widget->grab().save(*dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace hc::test
