#!/usr/bin/env bash
# Builds the demo build and starts the workstation on its demo backend.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh

build=build/demo
launcher=()
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHC_DEMO_MODE=true "${launcher[@]}"
cmake --build "$build" --parallel "$(nproc)" --target hechuan-doctor

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): the workstation needs a desktop session to start." >&2
  exit 1
fi
exec "$build/src/hechuan-doctor" "$@"
