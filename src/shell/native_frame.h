#pragma once

#include <QtGlobal>

class QWidget;

namespace hc {

// The frameless main window keeps the system's shadow and its minimise/maximise animations on
// Windows: the window keeps a caption and sizing frame for the desktop compositor while its whole
// area stays client area. Elsewhere these do nothing.
void keepSystemFrameEffects(QWidget* window);

// Handles the window messages this needs; true when `message` was answered with `result`.
bool handleFrameMessage(QWidget* window, void* message, qintptr* result);

} // namespace hc
