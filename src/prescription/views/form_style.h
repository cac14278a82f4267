#include "ui/plain_label.h"
#pragma once

class QLabel;
class QString;
class QWidget;

namespace hc {

// The look of the prescription form, its dialogs and the confirmation sheet. Set on each root.
void applyFormStyle(QWidget* root);

// A caption above a field with its error line below; `required` marks it red.
struct FormField {
    QWidget* box = nullptr;
    QLabel* error = nullptr;
};
FormField captionedField(const QString& caption, bool required, QWidget* field);
void showFieldError(const FormField& field, const QString& error);

} // namespace hc
