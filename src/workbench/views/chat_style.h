#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace hc {

// The assistant page's styles, set once on its root.
void applyChatStyle(QWidget* root);

// A label for model or service text: plain, wrapped and selectable, never read as markup.
QLabel* chatTextLabel(const QString& text, const QString& objectName, QWidget* parent = nullptr);

} // namespace hc
