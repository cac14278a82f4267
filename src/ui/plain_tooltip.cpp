#include "ui/plain_tooltip.h"

#include <QTextDocument>
#include <QWidget>

namespace hc {

QString plainToolTip(const QString& text) {
    // Only what the tooltip would take for markup needs escaping; the rest is shown as it is.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    widget->setToolTip(plainToolTip(text));
}

} // namespace hc
