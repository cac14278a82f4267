#include "ui/plain_label.h"

#include <QLabel>

namespace hc {

QLabel* plainLabel(const QString& text, QAnyStringView objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace hc
