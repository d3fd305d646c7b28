#!/usr/bin/env bash
# Proves that a new user's set-up works on a pristine machine. Run as root:
#
#     bash scripts/fresh-machine-check.sh
#
# It makes a Debian 12 (bookworm) minbase tree with debootstrap, holding only git and sudo, adds
# an ordinary user with passwordless sudo, clones the commit checked out here into the user's
# home and, as that user, runs the README's commands: `bash scripts/test.sh` must pass, and
# `bash scripts/run.sh` (with QT_QPA_PLATFORM=offscreen) must start the program and find it still
# running after a while. Then the README's batch example, manual page and Debian package.
# Everything a package of scripts/setup.sh would bring is missing in the tree, so a package
# left out of that list fails here.
#
# The tree lives in a fresh folder under $TMPDIR (default /var/tmp) and is removed on every exit
# path. Its mounts (proc, sys, dev/pts, dev/shm) exist only in a private mount and PID namespace:
# they vanish with the check's processes even when it is killed, and the tree is removed only
# after this shell has verified that nothing under it is mounted.
#
# The debootstrap output alone (nothing of the project) is kept as a tarball in
# /var/cache/quilmor-fresh-machine, named after the day, the mirror and the package set, so a
# second run on the same day unpacks it instead of downloading the base system again; an older
# tarball is removed. The clone and the set-up always run fresh in the unpacked tree.
#
# Settings (environment):
#   FRESH_CHECK_MIRROR   Debian mirror to use (default: the bookworm one of this machine's apt
#                        sources, else http://deb.debian.org/debian)
#   FRESH_CHECK_CACHE=0  do not use or keep the base-system tarball
#   FRESH_CHECK_RUN_SECONDS  how long the started program must stay up (default 20)
#   FRESH_CHECK_TIME_LIMIT   seconds the new user's steps may take in all (default 2700)
set -euo pipefail

suite=bookworm
user=newuser
self=$(readlink -f "$0")

log() { echo "fresh-machine-check: $*"; }
fail() { echo "fresh-machine-check: FAILED: $*" >&2; exit 1; }

# ---------------------------------------------------------------------------------------------
# Inside: runs as PID 1 of a private PID and mount namespace, with the prepared tree as $2. When
# it exits, the kernel kills every process left in the namespace and drops its mounts.
if [ "${1:-}" = "--inside" ]; then
  root=$2
  commit=$3
  run_seconds=$4
  time_limit=$5
  mounted=()
  unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
      umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
  }
  trap unmount_all EXIT
  mount_in() { # TYPE SOURCE TARGET OPTIONS
    mount -t "$1" -o "$4" "$2" "$root/$3"
    mounted+=("$root/$3")
  }
  mount_in proc proc proc nosuid,nodev,noexec
  mount_in sysfs sysfs sys ro,nosuid,nodev,noexec
  mount_in devpts devpts dev/pts newinstance,ptmxmode=0666,mode=0620,gid=5
  mkdir -p "$root/dev/shm"
  mount_in tmpfs tmpfs dev/shm nosuid,nodev,mode=1777

  # As the new user, with a login shell's clean environment.
  as_user() { chroot "$root" /usr/sbin/runuser -l "$user" -c "$1" </dev/null; }

  new_user_steps() {
    log "cloning into /home/$user/quilmor"
    as_user "git clone -q /srv/quilmor.git quilmor"
    cloned=$(as_user "git -C quilmor rev-parse HEAD")
    [ "$cloned" = "$commit" ] || fail "the clone is at $cloned, not $commit"

    log "bash scripts/test.sh"
    start=$SECONDS
    as_user "cd quilmor && bash scripts/test.sh" || fail "bash scripts/test.sh"
    log "bash scripts/test.sh passed in $((SECONDS - start)) s"

    # run.sh ends by exec'ing the program, so the process it started as becomes the program.
    log "bash scripts/run.sh (the program must still be running after $run_seconds s)"
    as_user "cd quilmor && export QT_QPA_PLATFORM=offscreen
      bash scripts/run.sh > ../run.log 2>&1 &
      pid=\$!
      program=\$PWD/build/quilmor
      until [ \"\$(readlink /proc/\$pid/exe 2>/dev/null)\" = \"\$program\" ]; do
        kill -0 \$pid 2>/dev/null || { cat ../run.log; echo 'run.sh ended before the program started'; exit 1; }
        sleep 1
      done
      sleep $run_seconds
      if ! kill -0 \$pid 2>/dev/null; then
        cat ../run.log; echo 'the program ended by itself within $run_seconds s'; exit 1
      fi
      kill \$pid; wait \$pid || true
      cat ../run.log" || fail "bash scripts/run.sh"
    log "the program was still running after $run_seconds s"

    # The README's other instructions: the batch example, the manual page, the Debian package.
    log "the README's batch example, manual page and Debian package"
    as_user 'set -e; cd quilmor
      top=$PWD; cp -r examples /tmp; cd /tmp
      "$top/build/quilmor" --batch "$top/docs/example.quilmor-batch"
      test -s examples/DVENDITE.dat && test -s examples/DVENDITE-spettro.png
      cd "$top"
      man -l docs/quilmor.1 | grep -q batch
      cd build && cpack -G DEB
      sudo apt-get install -y -q ./quilmor_*.deb
      man quilmor | grep -q batch
      /usr/bin/quilmor --help >/dev/null' || fail "the README's batch example, manual page or package"
  }

  new_user_steps &
  steps=$!
  sleep "$time_limit" &
  limit=$!
  status=0
  wait -n -p ended "$steps" "$limit" || status=$?
  [ "$ended" = "$steps" ] || fail "not done within $time_limit s"
  [ "$status" -eq 0 ] || exit "$status"
  log "passed"
  exit 0
fi

# ---------------------------------------------------------------------------------------------
# Outside: prepares the tree, runs the inside part in its own namespaces, cleans up.
[ "$(id -u)" -eq 0 ] || fail "run me as root"
run_seconds=${FRESH_CHECK_RUN_SECONDS:-20}
time_limit=${FRESH_CHECK_TIME_LIMIT:-2700}
repo=$(git -C "$(dirname "$self")" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
[ -z "$(git -C "$repo" --no-optional-locks status --porcelain)" ] ||
  log "note: uncommitted changes in $repo are not checked, only commit $commit"

# The mirror of this machine's apt sources that serves $1 (one-line .list files and deb822
# .sources files alike).
mirror_for() {
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v want="$1" '
    function flush() {
      if (found) return
      if (types ~ /(^| )deb( |$)/ && enabled != "no")
        for (n = split(suites, s, " "); n > 0; n--) if (s[n] == want) { split(uris, u, " "); print u[1]; found = 1; exit }
      types = uris = suites = ""; enabled = "yes"
    }
    FNR == 1 { flush() }
    /^[ \t]*#/ { next }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      line = $0; key = tolower(line); sub(/:.*/, "", key); sub(/^[^:]*:[ \t]*/, "", line)
      if (key == "types") types = line; else if (key == "uris") uris = line
      else if (key == "suites") suites = line; else if (key == "enabled") enabled = tolower(line)
      next
    }
    $1 == "deb" {
      i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      if ($(i + 1) == want) { print $i; found = 1; exit }
    }
    END { flush() }' "${files[@]}"
}
mirror=${FRESH_CHECK_MIRROR:-$(mirror_for "$suite")}
mirror=${mirror:-http://deb.debian.org/debian}
security=$(mirror_for "$suite-security")
log "commit $commit, mirror $mirror${security:+, security $security}"

if ! command -v debootstrap >/dev/null; then
  log "installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap ||
    { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap; }
fi

cache_dir=/var/cache/quilmor-fresh-machine
work=$(mktemp -d "${TMPDIR:-/var/tmp}/quilmor-fresh-machine.XXXXXX")
root=$work/root
inside_pid=

# Lists the mount points at or under $work seen from this shell's namespace.
mounts_under() { awk -v w="$work" '$5 == w || index($5, w "/") == 1 { print $5 }' /proc/self/mountinfo; }
cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [ -n "$inside_pid" ] && kill -0 "$inside_pid" 2>/dev/null; then
    kill -KILL "$inside_pid" 2>/dev/null || true
    wait "$inside_pid" 2>/dev/null || true
  fi
  # debootstrap mounts proc and sys in the tree itself; unmount whatever is there, innermost first.
  local m
  for m in $(mounts_under | sort -r); do umount "$m" 2>/dev/null || umount -l "$m" || true; done
  if [ -n "$(mounts_under)" ]; then
    echo "fresh-machine-check: still mounted, NOT removing $work:" >&2
    mounts_under >&2
    exit 1
  fi
  rm -rf --one-file-system "$work"
  rm -f "$cache_dir"/*."$$".part
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The pristine base system, from the cache when today's tarball for this mirror is there.
include=git,sudo
key=$(printf '%s\n' "$suite" minbase "$include" "$mirror" "$(debootstrap --version 2>&1)" |
  sha256sum | cut -c1-16)
tarball=$cache_dir/$suite-minbase-$(date -u +%Y%m%d)-$key.tar
start=$SECONDS
if [ "${FRESH_CHECK_CACHE:-1}" != 0 ] && [ -f "$tarball" ]; then
  log "unpacking the base system from $tarball"
  mkdir "$root"
  tar -C "$root" --numeric-owner -xpf "$tarball"
else
  log "debootstrap --variant=minbase --include=$include $suite from $mirror"
  debootstrap --variant=minbase --include="$include" "$suite" "$root" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || { tail -n 30 "$work/debootstrap.log"; fail "debootstrap"; }
  if [ "${FRESH_CHECK_CACHE:-1}" != 0 ]; then
    mkdir -p "$cache_dir"
    rm -f "$cache_dir"/"$suite"-minbase-*.tar
    tar -C "$root" --numeric-owner -cpf "$tarball.$$.part" . && mv "$tarball.$$.part" "$tarball"
  fi
fi
log "base system ready in $((SECONDS - start)) s"

# What an installed machine has and a bare debootstrap tree lacks: the network set-up, the apt
# sources of an installed system, a host name. Services are not started inside the tree.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
echo fresh-machine >"$root/etc/hostname"
printf '127.0.0.1 localhost\n127.0.1.1 fresh-machine\n::1 localhost ip6-localhost\n' \
  >"$root/etc/hosts"
{
  echo "deb $mirror $suite main"
  echo "deb $mirror $suite-updates main"
  [ -z "$security" ] || echo "deb $security $suite-security main"
} >"$root/etc/apt/sources.list"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

# The ordinary user, with passwordless sudo.
chroot "$root" useradd --create-home --shell /bin/bash "$user"
echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
chmod 440 "$root/etc/sudoers.d/$user"

# The repository to clone: a bare copy holding the commit under test as its checked-out branch.
branch=$(git -C "$repo" symbolic-ref --short -q HEAD || echo main)
git clone -q --bare --no-hardlinks "$repo" "$root/srv/quilmor.git"
git -C "$root/srv/quilmor.git" update-ref "refs/heads/$branch" "$commit"
git -C "$root/srv/quilmor.git" symbolic-ref HEAD "refs/heads/$branch"
chroot "$root" chown -R "$user:$user" /srv/quilmor.git

unshare --mount --pid --fork --propagation private --kill-child \
  bash "$self" --inside "$root" "$commit" "$run_seconds" "$time_limit" &
inside_pid=$!
wait "$inside_pid"
