#include "shell/native_frame.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <windows.h>
#endif

namespace hc {

#ifdef Q_OS_WIN

void keepSystemFrameEffects(QWidget* window) {
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE,
                      style | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    // One pixel of frame given to the compositor is enough for it to draw the shadow.
    const MARGINS shadow{1, 1, 1, 1};
    DwmExtendFrameIntoClientArea(hwnd, &shadow);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool handleFrameMessage(QWidget*, void* message, qintptr* result) {
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_NCCALCSIZE || msg->wParam != TRUE)
        return false;
    // The whole window is client area. A maximised window stops at its monitor's work area:
    // where Windows chose the maximised rectangle it reaches past the work area by the invisible
    // sizing frame, and that part is cut off; where the window already lies on the work area
    // (Qt gives a frameless window the work area as its maximised size) nothing is taken away,
    // as Qt counts no frame around a frameless window.
    if (IsZoomed(msg->hwnd)) {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(msg->lParam);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        const HMONITOR shownOn = MonitorFromRect(&params->rgrc[0], MONITOR_DEFAULTTONEAREST);
        RECT client{};
        if (shownOn && GetMonitorInfoW(shownOn, &monitor) &&
            IntersectRect(&client, &params->rgrc[0], &monitor.rcWork))
            params->rgrc[0] = client;
    }
    *result = 0;
    return true;
}

#else

void keepSystemFrameEffects(QWidget*) {}

bool handleFrameMessage(QWidget*, void*, qintptr*) {
    return false;
}

#endif

} // namespace hc
