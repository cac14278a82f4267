#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace hc::test {

// The folder HC_SCREENSHOT_DIR names; tests take pictures only when it is set.
std::optional<QString> screenshotDir();

// Saves a picture of `widget` as `name`.png in that folder, after `settleMs` for fades to finish;
// does nothing (and does not wait) when no folder is set.
void saveScreenshot(QWidget* widget, const QString& name, int settleMs = 600);

} // namespace hc::test
