#include "ui/screen_dialogs.h"

#include <utility>

namespace hc {

ScreenDialogs::~ScreenDialogs() {
    closeAll();
}

void ScreenDialogs::closeAll() {
    // Taken out first: deleting a dialog may run code that keeps another one.
    const QList<QPointer<QWidget>> dialogs = std::exchange(m_dialogs, {});
    for (const QPointer<QWidget>& dialog : dialogs)
        delete dialog.data();
}

} // namespace hc
