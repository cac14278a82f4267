#!/usr/bin/env bash
# Builds the installer-check fuzz targets with clang's libFuzzer and runs each for a bounded time.
#   tests/fuzz/run.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-20}"
out=build/fuzz
mkdir -p "$out"

cxx="${CXX_FUZZ:-clang++-14}"
command -v "$cxx" >/dev/null || cxx=clang++
flags=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer -DQT_NO_KEYWORDS -DQT_USE_QSTRINGBUILDER
       -DQT_NO_CAST_FROM_ASCII
       -Isrc $(pkg-config --cflags Qt6Core))
libs=($(pkg-config --libs Qt6Core) -lz)
sources=(src/shell/updater/byte_source.cpp src/shell/updater/version_resource.cpp
         src/shell/updater/nsis_check.cpp src/shell/updater/installer_checks.cpp
         src/shell/updater/semantic_version.cpp src/shell/updater/guarded_file.cpp
         src/shell/updater/os_error.cpp)
# installer_checks reads the workstation's own version from the build settings.
settings=(src/core/build_settings.cpp)
mkdir -p "$out/generated"
sed -e 's/@HC_APP_ENVIRONMENT@/production/' -e 's/@HC_API_HOST@//' \
    -e 's#@HC_PRODUCTION_API_HOST@#https://api.invalid#' -e 's/@HC_DEMO_MODE@/false/' \
    -e 's/@HC_APP_VERSION@/8.1.23/' -e 's/@HC_APP_VERSION_CODE@/833/' -e 's#@HC_LOGO_PATH@#:/logo.svg#' \
    src/core/build_config.h.in > "$out/generated/build_config.h"
flags+=(-I"$out/generated" $(pkg-config --cflags Qt6Network))
libs+=($(pkg-config --libs Qt6Network))

"$cxx" "${flags[@]}" tests/fuzz/make_seeds.cpp -o "$out/make_seeds" "${libs[@]}"
for target in version_resource nsis_check; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "tests/fuzz/fuzz_$target.cpp" "${sources[@]}" "${settings[@]}" -o "$out/fuzz_$target" "${libs[@]}"
  corpus="$out/corpus_$target"
  mkdir -p "$corpus"
  "$out/make_seeds" "$corpus"
  echo "== fuzz_$target for ${seconds}s"
  "$out/fuzz_$target" "$corpus" -max_total_time="$seconds" -max_len=16384 -timeout=5 \
    -print_final_stats=1 2>&1 | tail -n 12
done
