#pragma once

#include <QtGlobal>

#include <atomic>

namespace hc {

// The process-wide download number: each download takes the next value as its own, each
// cancellation moves it on, and a download whose number no longer matches ends as cancelled.
std::atomic<quint64>& downloadGeneration();

} // namespace hc
