#pragma once

#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

// Small pieces the detail editor's cards share.
namespace hc::detail {

// A white card with its title; the content goes into the returned layout.
QVBoxLayout* makeCard(QFrame* card, const QString& title);
// A field caption, marked required with a red star.
QLabel* makeCaption(const QString& text, bool required, QWidget* buddy = nullptr);

} // namespace hc::detail
