#pragma once

#include "ui/base_modal.h"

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
        // Those deleted already leave no entry behind: a kept screen makes dialogs all day.
        m_dialogs.removeIf([](const QPointer<QWidget>& kept) { return kept.isNull(); });
        m_dialogs.append(QPointer<QWidget>(dialog));
        return dialog;
    }
    // For a screen kept all day: the dialog in `slot` is made for one opening and deleted once it
    // has closed, so that it does not hold its widgets for the rest of the day. The next call
    // makes a new one, also while the closed one still waits to be deleted.
    template <class Dialog, class Make> Dialog* forOneOpening(QPointer<Dialog>& slot, Make make) {
        if (!slot) {
            Dialog* dialog = keep(make());
            slot = dialog;
            QObject::connect(dialog, &BaseModal::closed, dialog, [&slot, dialog] {
                if (slot == dialog)
                    slot = nullptr;
                dialog->deleteLater();
            });
        }
        return slot;
    }
    // Deletes every dialog still open or kept.
    void closeAll();

private:
    QList<QPointer<QWidget>> m_dialogs;
};

} // namespace hc
