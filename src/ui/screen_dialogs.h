#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace hc {

// The dialogs one screen opened over the window. A dialog covers the whole window, so it cannot
// be the screen's child; it still belongs to the screen and goes with it, however the screen goes
// (navigation, sign-out, an ended session, exit). Declare it as the screen's last member, so the
// dialogs are gone before anything they show of the screen is.
class ScreenDialogs final {
public:
    ScreenDialogs() = default;
    ~ScreenDialogs();
    ScreenDialogs(const ScreenDialogs&) = delete;
    ScreenDialogs& operator=(const ScreenDialogs&) = delete;

    template <class Dialog> Dialog* keep(Dialog* dialog) {
        m_dialogs.append(QPointer<QWidget>(dialog));
        return dialog;
    }
    // Deletes every dialog still open or kept.
    void closeAll();

private:
    QList<QPointer<QWidget>> m_dialogs;
};

} // namespace hc
