#!/usr/bin/env bash
# Builds the armel sysroot the ARM demo is linked against and run in under
# qemu-arm: Debian's armel SDL 1.2, SDL_image and SDL_mixer with every
# library they need at run time, downloaded and unpacked (never installed).
#
# Usage: scripts/arm-sysroot.sh <dir>. Does nothing when <dir> is complete.
#
# The closure is apt's own resolution of the runtime libraries' Depends and
# Pre-Depends, done against an empty package state so that nothing installed
# on this machine shortens it. The development packages add only headers,
# link names and pkg-config files; what they depend on is not needed to
# compile and link the demo, so they come without their dependencies.
#
# C library: the program is compiled and linked against the cross
# toolchain's glibc, libgcc and libstdc++ (libc6-armel-cross and friends),
# so the sysroot carries those very files rather than the armel libc6 and
# libstdc++6 packages, whose Debian revision can differ from the
# toolchain's. Link time and run time then see one glibc. The armel
# libraries of the distribution were built against the same glibc release
# (Debian 12 has one), so they run on it.
set -eu

sysroot=${1:?usage: $0 <sysroot dir>}
[ -f "$sysroot/.complete" ] && exit 0

arch=armel
triplet=arm-linux-gnueabi
runtime=(libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2)
# Headers and link names: SDL's, libpng's for the data-file check (which
# decodes the images itself) and the tests, and zlib's for the tests that
# read reference images.
development=(libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libpng-dev zlib1g-dev)

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  echo "adding the $arch architecture to apt (package lists only; nothing of it is installed)"
  "${as_root[@]}" dpkg --add-architecture "$arch"
  "${as_root[@]}" apt-get update -qq
elif [ -z "$(apt-cache madison "libsdl1.2debian:$arch" 2>/dev/null)" ]; then
  "${as_root[@]}" apt-get update -qq
fi

rm -rf "$sysroot"
mkdir -p "$sysroot"
sysroot=$(cd "$sysroot" && pwd)
work="$sysroot.work"
rm -rf "$work"
mkdir -p "$work/debs"
: > "$work/status"

# apt's resolver on an empty state: every package the runtime libraries need.
apt-get -s -o Dir::State::status="$work/status" -o APT::Install-Recommends=false \
  -o APT::Install-Suggests=false install "${runtime[@]/%/:$arch}" > "$work/resolution"
# "Inst name[:arch] (version ...)" lines; arch-independent packages have no suffix.
awk '$1 == "Inst" { v = $3; sub(/^\(/, "", v); print $2, v }' "$work/resolution" > "$work/closure"

toolchain=()
wanted=()
while read -r name version; do
  base=${name%:*}
  if dpkg-query -W -f='${Status}' "$base-$arch-cross" 2>/dev/null | grep -q 'install ok installed'; then
    toolchain+=("$base-$arch-cross")   # the cross toolchain's copy is used instead
  else
    wanted+=("$name=$version")
  fi
done < "$work/closure"
for p in "${development[@]}"; do
  wanted+=("$p:$arch")
done
echo "armel sysroot: ${#wanted[@]} packages (${toolchain[*]} from the cross toolchain)"

# As root, apt drops to its sandbox user, which cannot write here.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
(cd "$work/debs" && apt-get download -qq "${sandbox[@]}" "${wanted[@]}")
for deb in "$work"/debs/*.deb; do
  dpkg-deb -x "$deb" "$sysroot"
done

# The toolchain's shared objects go to /lib: the program's interpreter is
# /lib/ld-linux.so.3, and /lib is on the loader's default search path.
mkdir -p "$sysroot/lib"
for p in "${toolchain[@]}"; do
  dpkg -L "$p" | grep -E "^/usr/$triplet/lib/[^/]*\.so(\.[0-9]+)*$|^/usr/$triplet/lib/ld-linux\.so\.3$" |
    while read -r f; do
      [ -e "$f" ] && cp -a "$f" "$sysroot/lib/"
    done
done
cp -a "/usr/$triplet/lib/ld-linux.so.3" "$sysroot/lib/"

# Symlinks that name an absolute path mean that path inside the sysroot.
find "$sysroot" -type l | while read -r link; do
  target=$(readlink "$link")
  case "$target" in
    /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link" ;;
  esac
done

for lib in SDL SDL_image SDL_mixer png z; do
  if [ ! -e "$sysroot/usr/lib/$triplet/lib$lib.so" ]; then
    echo "armel sysroot: lib$lib.so missing after unpacking" >&2
    exit 1
  fi
done
# Every directory that holds shared objects, private ones reached through a
# library's run path included: the cross linker follows needed libraries
# only through the directories it is given.
(cd "$sysroot" && find . \( -name '*.so' -o -name '*.so.*' \) \( -type f -o -type l \) -printf '%h\n' | sed 's|^\.||' | sort -u) \
  > "$sysroot/.library-dirs"
rm -rf "$work"
touch "$sysroot/.complete"
echo "armel sysroot ready in $sysroot"
