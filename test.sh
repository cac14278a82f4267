#!/usr/bin/env bash
# Builds the test build (Debug, AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh

build=build/test
launcher=()
# The sloppiness lets ccache cache files compiled with a precompiled header.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=pch_defines,time_macros
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHC_SANITIZE=ON -DHC_DEMO_MODE=true \
  -DHC_SHARED_LIBS=ON "${launcher[@]}"
cmake --build "$build" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
