# Sourced by .ci/run and scripts/check-deb.sh: a fresh minimal Debian 12 root, unpacked from a
# bare minbase root cached as a tarball (made once with debootstrap from the mirror the host's
# apt uses), with the standard files every machine has and /proc, /sys, /dev mounted.
# Needs root. Set `say` before sourcing; call `make_root` once, `cleanup_root` on exit.

cache=${HC_CI_CACHE:-/var/cache/hechuan-ci}
work=""
root=""
mounts=()

# The mirror is the one this machine's apt already uses; no host is named here.
mirror() {
  local uri
  uri=$(grep -hE '^\s*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' |
    grep -E '/debian/?$' | head -n 1 || true)
  [ -n "$uri" ] || uri=$(grep -hE '^\s*deb\s' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' |
    grep -E '/debian/?$' | head -n 1 || true)
  [ -n "$uri" ] || { echo "No Debian mirror found in the host's apt sources." >&2; exit 1; }
  printf '%s\n' "${uri%/}"
}

mount_in() { # type-or-bind source target
  mkdir -p "$3"
  if [ "$1" = bind ]; then mount --bind "$2" "$3"; else mount -t "$1" "$2" "$3"; fi
  mounts+=("$3")
}

cleanup_root() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -l "${mounts[i]}" 2>/dev/null || true
  done
  # Never follow a mount that is still there into the host.
  if [ -n "$work" ] && ! grep -q " $work" /proc/mounts; then
    rm -rf --one-file-system "$work"
  fi
}

make_root() {
  [ "$(id -u)" -eq 0 ] || { echo "A fresh root needs root (debootstrap, chroot, mounts)." >&2; exit 1; }
  if ! command -v debootstrap >/dev/null; then
    say "installing debootstrap on the host"
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
  fi

  # A bare minbase root (no project package) is kept between runs; each run unpacks a fresh copy.
  mkdir -p "$cache"
  local base="$cache/bookworm-minbase.tar" tmp
  if [ ! -s "$base" ]; then
    say "making the minbase root"
    tmp=$(mktemp -d "$cache/base.XXXXXX")
    debootstrap --variant=minbase bookworm "$tmp/root" "$(mirror)" >"$cache/debootstrap.log" 2>&1 ||
      { tail -n 30 "$cache/debootstrap.log" >&2; rm -rf --one-file-system "$tmp"; exit 1; }
    tar -C "$tmp/root" -cf "$base.part" . && mv "$base.part" "$base"
    rm -rf --one-file-system "$tmp"
  fi

  work=$(mktemp -d /var/tmp/hechuan-ci.XXXXXX)
  root="$work/root"
  say "unpacking a fresh root"
  mkdir -p "$root"
  tar -C "$root" -xf "$base"

  # The standard files every real machine has and a debootstrap root lacks.
  cat >"$root/etc/hosts" <<'HOSTS'
127.0.0.1	localhost
::1	localhost ip6-localhost ip6-loopback
HOSTS
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  printf 'deb %s bookworm main\ndeb %s bookworm-updates main\n' "$(mirror)" "$(mirror)" \
    >"$root/etc/apt/sources.list"
  # Same apt behaviour as the host (e.g. no date checks against a snapshot mirror).
  local f
  for f in /etc/apt/apt.conf.d/*; do
    grep -qE '^Acquire::(Check-Valid-Until|Check-Date|http::Proxy|https::Proxy)' "$f" 2>/dev/null &&
      cp "$f" "$root/etc/apt/apt.conf.d/"
  done

  mount_in proc proc "$root/proc"
  mount_in sysfs sysfs "$root/sys"
  mount_in bind /dev "$root/dev"
  mount_in devpts devpts "$root/dev/pts" 2>/dev/null || true
  mount_in tmpfs tmpfs "$root/dev/shm"
}

# Runs a command line in the root with a clean environment; extra VAR=value words may come first.
in_root() {
  local vars=()
  while [ $# -gt 1 ] && [[ "$1" == *=* ]]; do vars+=("$1"); shift; done
  chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 "${vars[@]}" /bin/bash -c "$1"
}
