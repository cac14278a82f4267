#pragma once

class QLabel;
class QString;
class QWidget;

namespace hc {

// The look of the constitution assessment's cards, report and dialogs.
void applyConstitutionStyle(QWidget* widget);

// A plain-text label that wraps, named for the style sheet.
QLabel* assessmentLabel(const QString& text, const QString& objectName, QWidget* parent);
// A short tag such as "Q3" that keeps its own size.
QLabel* assessmentBadge(const QString& text, const QString& objectName, QWidget* parent);

} // namespace hc
