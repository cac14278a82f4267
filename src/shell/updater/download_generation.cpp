#include "shell/updater/download_generation.h"

namespace hc {

std::atomic<quint64>& downloadGeneration() {
    static std::atomic<quint64> generation{0};
    return generation;
}

} // namespace hc
