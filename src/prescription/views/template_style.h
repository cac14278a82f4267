#include "ui/plain_label.h"
#pragma once

class QLabel;
class QString;
class QWidget;

namespace hc {

// The look of the template screens and dialogs and of the recognition review: cards, tags,
// tabs, chips, tables and hints. Set on each screen's or dialog's root.
void applyTemplateStyle(QWidget* root);

// Small shared pieces of these screens.
QLabel* makeTag(const QString& text, const QString& tone, QWidget* parent = nullptr);
// The empty state: an icon, a title and an optional hint, centred.
QWidget* makeEmptyState(const QString& icon, const QString& title, const QString& hint,
                        QWidget* parent = nullptr);

} // namespace hc
