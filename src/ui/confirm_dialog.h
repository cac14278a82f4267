#pragma once

#include "core/feedback.h"
#include "ui/base_modal.h"

class QLabel;
class QPushButton;

namespace hc {

// The one confirmation dialog: the modal frame at width 440 with an icon, the content text and
// the cancel and confirm buttons.
class ConfirmDialog : public BaseModal {
    Q_OBJECT
public:
    explicit ConfirmDialog(QWidget* host);

    void ask(const ConfirmOptions& options);

Q_SIGNALS:
    // One of the two buttons; closing it otherwise reports BaseModal::dismissed.
    void answered(bool confirmed);

private:
    QLabel* m_icon;
    QLabel* m_content;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

// The icon name and colour of a confirmation icon.
struct ToneIcon {
    QString name;
    QColor color;
    QColor soft;
};
ToneIcon confirmIcon(ConfirmIcon icon);

// A round tinted badge holding an icon, as dialogs show before their title.
QLabel* makeIconBadge(const ToneIcon& icon, QWidget* parent);
void setIconBadge(QLabel* badge, const ToneIcon& icon);

} // namespace hc
