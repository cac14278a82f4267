#!/usr/bin/env bash
# Proves a Debian package of the workstation on a clean machine: installs it with apt into a fresh
# minimal Debian 12 root (the one .ci/run uses), so that apt must pull in every library it needs,
# then runs `hechuan-doctor --version` and `--help` there and starts the program under xvfb-run
# for a few seconds. Needs root and the Debian mirror the host's apt uses.
# Usage: scripts/check-deb.sh [package.deb, default the newest build/demo/hechuan-doctor_*.deb]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
started=$(date +%s)
say() { printf '[check-deb %4ss] %s\n' "$(($(date +%s) - started))" "$*"; }

deb=${1:-$(ls -t "$repo"/build/demo/hechuan-doctor_*.deb 2>/dev/null | head -n 1 || true)}
[ -n "$deb" ] && [ -f "$deb" ] ||
  { echo "check-deb: no package; build one with: cmake --build build/demo --target package" >&2; exit 1; }
seconds=${HC_CHECK_SECONDS:-8}

# shellcheck source=../.ci/root.sh
. "$repo/.ci/root.sh"
trap cleanup_root EXIT
make_root

say "installing $(basename "$deb") with apt"
cp "$deb" "$root/tmp/"
in_root DEBIAN_FRONTEND=noninteractive "apt-get update -q >/dev/null &&
  apt-get install -y -q --no-install-recommends /tmp/$(basename "$deb") 2>&1 | tail -n 3"

say "hechuan-doctor --version"
version=$(in_root 'hechuan-doctor --version')
printf '%s\n' "$version"
want=$(dpkg-deb -f "$deb" Version)
case "$want" in
  *~demo) want="${want%~demo}" ;;
esac
[[ "$version" == "hechuan-doctor $want ("* ]] ||
  { echo "check-deb: --version says '$version', the package is $(dpkg-deb -f "$deb" Version)" >&2; exit 1; }
in_root 'hechuan-doctor --help' | head -n 1

in_root DEBIAN_FRONTEND=noninteractive \
  'apt-get install -y -q --no-install-recommends xvfb xauth >/dev/null 2>&1'
in_root 'mkdir -p -m 700 /run/user/0'
xvfb="xvfb-run -a -s '-screen 0 1440x960x24'"
say "the workstation's first window on an X server"
# HC_FIRST_PAINT_PROBE: the program reports its first painted window and ends.
in_root XDG_RUNTIME_DIR=/run/user/0 HC_FIRST_PAINT_PROBE=1 "timeout 60 $xvfb hechuan-doctor" |
  grep '^first-paint ' ||
  { echo "check-deb: the workstation did not paint its window" >&2; exit 1; }

say "the workstation running for $seconds s"
set +e
log=$(in_root XDG_RUNTIME_DIR=/run/user/0 "timeout $seconds $xvfb hechuan-doctor 2>&1")
rc=$?
set -e
# 124: still running when the time was up, as it should be.
if [ "$rc" -ne 124 ]; then
  printf '%s\n' "$log" >&2
  echo "check-deb: the workstation ended by itself with exit code $rc" >&2
  exit 1
fi
[ -z "$log" ] || printf 'its output:\n%s\n' "$log"
say "the package installs and runs"
