#!/usr/bin/env bash
# Installs the Debian packages the workstation builds and tests with; quiet when all are present.
# Extra sets by name: `windows-check` (the MinGW-w64 cross compiler for scripts/check-windows.sh),
# `package` (what building the Debian package and scripts/check-deb.sh need).
set -euo pipefail

packages=(
  cmake g++ make ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libqt6svg6 qt6-l10n-tools
  libgl-dev qcoro-qt6-dev qtkeychain-qt6-dev zlib1g-dev libqrencode-dev libssl-dev
  qt6-image-formats-plugins qt6-translations-l10n
  libbenchmark-dev clang libclang-rt-14-dev lld
  fonts-noto-cjk python3-fonttools poppler-utils xvfb xauth osslsigncode
)
for extra in "$@"; do
  case "$extra" in
    windows-check) packages+=(g++-mingw-w64-x86-64-posix) ;;
    package) packages+=(dpkg-dev file debootstrap) ;;
    *) echo "install-deps.sh: unknown set '$extra' (windows-check, package)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
