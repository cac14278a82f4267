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
    // The whole window is client area; a maximised window would otherwise overhang the screen by
    // its invisible sizing frame.
    if (IsZoomed(msg->hwnd)) {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(msg->lParam);
        const UINT dpi = GetDpiForWindow(msg->hwnd);
        const int frameX = GetSystemMetricsForDpi(SM_CXSIZEFRAME, dpi) +
                           GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
        const int frameY = GetSystemMetricsForDpi(SM_CYSIZEFRAME, dpi) +
                           GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
        params->rgrc[0].left += frameX;
        params->rgrc[0].right -= frameX;
        params->rgrc[0].top += frameY;
        params->rgrc[0].bottom -= frameY;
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
