#pragma once

class QWidget;

namespace hc {

// The look of the mall's page and dialogs, over the shared theme.
void applyMallStyle(QWidget* widget);

} // namespace hc
