#!/usr/bin/env bash
# Builds the demo build and starts the workstation on its demo backend.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh

build=build/demo
launcher=()
# The sloppiness lets ccache cache files compiled with a precompiled header.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=pch_defines,time_macros
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHC_DEMO_MODE=true "${launcher[@]}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: taking the screen tour offscreen instead of starting the workstation." >&2
  cmake --build "$build" --parallel "$(nproc)" --target hc-tour
  QT_QPA_PLATFORM=offscreen exec "$build/tools/tour/hc-tour" "$@"
fi
cmake --build "$build" --parallel "$(nproc)" --target hechuan-doctor
exec "$build/src/hechuan-doctor" "$@"
