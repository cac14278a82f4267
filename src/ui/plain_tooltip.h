#pragma once

#include <QString>

class QWidget;

namespace hc {

// A tooltip shows rich text when its text looks like markup. Text that is not ours (names from
// the service, recognised text) must never load a picture or lay out markup on hover: this gives
// the tooltip form that reads back as exactly `text`.
QString plainToolTip(const QString& text);

// Sets `text` as the widget's tooltip, shown as plain text whatever it holds.
void setPlainToolTip(QWidget* widget, const QString& text);

} // namespace hc
