#pragma once

#include <QAnyStringView>
#include <QString>

class QLabel;
class QWidget;

namespace hc {

// A label that shows its text as it is, never as rich text, named for the style sheet.
QLabel* plainLabel(const QString& text, QAnyStringView objectName, QWidget* parent = nullptr);

} // namespace hc
