#include "ui/plain_tooltip.h"

#include <QTextDocument>
#include <QWidget>

namespace hc {

QString plainToolTip(const QString& text) {
    // Only what the tooltip would take for markup needs escaping; the rest is shown as it is.
    // Spaces and line breaks stay as written, long lines still wrap.
    if (!Qt::mightBeRichText(text))
        return text;
    return u"<p style=\"white-space:pre-wrap\">" + text.toHtmlEscaped() + u"</p>";
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    widget->setToolTip(plainToolTip(text));
}

} // namespace hc
