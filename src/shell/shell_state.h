#pragma once

#include <atomic>

namespace hc {

// The shell's flags shared between threads.
struct ShellState {
    std::atomic<bool> trayReady{false};
    // Set by the first reveal of the main window, whoever caused it; never cleared.
    std::atomic<bool> windowRevealed{false};
};

} // namespace hc
