#!/usr/bin/env bash
# Counts the ARM instructions of whole frames of the real program, on the
# handheld's processor class (ARMv4T, soft-float, the release build's -O3),
# under qemu-arm.
#
#   bash bench/arm_frame_cost.sh [<scene> ...]     (default: all seven)
#
# Runs scripts/setup.sh, makes the armel sysroot (scripts/arm-sysroot.sh,
# shared with build-arm-demo/), builds bench/frame_cost for ARM against it
# in build-arm-bench/ and the counting plugin (bench/frame_count_plugin.cpp)
# for the host, and refuses to measure unless the build is the release one
# with the release flags (bench/release_flags.sh; it prints them). A build
# directory that fails the check, as one whose configure once failed does,
# is configured anew, once.
#
# For each scene one run of frame_cost under qemu-arm plays the scene as the
# frame-identity guard does (from its start in the sequence, every frame at
# the guard's 40 ms steps, each checked against
# tests/demo/frame_hashes/<scene>_40ms.txt) and marks nine frames spread
# over its running stretch; the plugin counts the instructions between the
# marks. A count is exact (the same as counting qemu's log of every executed
# block).
#
# The output ends with one line per scene, in running order:
#   <scene> <median instructions of its nine frames> <median of their draws>
# where a frame's draw is the part from its clock read to its cache flush
# (background, matrices, lock, draws, unlock).
set -eu
cd "$(dirname "$0")/.."
started=$(date +%s)
bash scripts/setup.sh

build=build-arm-bench
sysroot=$PWD/build-arm-demo/sysroot
bash scripts/arm-sysroot.sh "$sysroot"

configure() {
  cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
    -DCMAKE_BUILD_TYPE=Release -DSWDEMO_ARM_SYSROOT="$sysroot" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
}
# What is measured: the cost program itself and a scene, the frame and the
# renderer it draws with.
checked_sources=(bench/frame_cost.cpp src/demo/scenes/tunnel.cpp src/demo/frame.cpp)
check() {
  for source in "${checked_sources[@]}"; do
    bash bench/release_flags.sh "$build" "$source" arm-linux-gnueabi-g++ -march=armv4t -marm \
      -mfloat-abi=soft || return 1
  done
}
if ! configure || ! check >/dev/null 2>&1; then
  echo "$build: configure failed or not a release build with the release flags; configuring it anew"
  rm -rf "$build"
  configure
fi
check
nice -n 10 cmake --build "$build" --target frame_cost -j"$(nproc)" >/dev/null
program=$build/bench/frame_cost

plugin=$build/frame_count_plugin.so
if [ ! -f "$plugin" ] || [ bench/frame_count_plugin.cpp -nt "$plugin" ]; then
  g++ -std=c++17 -O2 -Wall -Wextra -shared -fPIC bench/frame_count_plugin.cpp -o "$plugin"
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
qemu=(qemu-arm -L "$sysroot")

cat <<'EOF'
A frame's count: the instructions the program's main thread executes from
the flip before the frame to the frame's own flip, in the real program with
the real data files against Debian's armel SDL 1.2: the frame-rate report of
the frame before, events, clock, background, matrices and draws, cache flush,
transition, copy to the display surface and SDL_Flip, and the few
instructions of the frame driver around its marks. Left out: what a real
device's flip does (here SDL's dummy video driver, whose flip shows nothing;
the handheld's single-buffered display needs no more than the copy), the
audio thread that decodes and mixes the music (the frames are drawn without
audio), the kernel's work (the cache flush and every other system call count
only their user-space instructions), and SDL_GetTicks (the driver's clock
stands in for it, a system call of a few dozen instructions a frame).
The draw, the second figure: from the frame's clock read to its cache flush
(background, matrices, lock, draws, unlock).
EOF

if [ $# -gt 0 ]; then
  scenes=("$@")
else
  mapfile -t scenes < <("${qemu[@]}" "$program" --scenes)
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

summary=()
for scene in "${scenes[@]}"; do
  list=tests/demo/frame_hashes/${scene}_40ms.txt
  status=0
  "${qemu[@]}" -plugin "$plugin,out=$tmp/counts" "$program" "$scene" 40 "$list" \
    >"$tmp/out" 2>"$tmp/err" || status=$?
  grep -E "^$scene [0-9]+ [0-9a-f]{16} (matches|DIFFERS)$" "$tmp/out" >"$tmp/frames" || true
  grep -E '^[0-9]+ [0-9]+$' "$tmp/counts" >"$tmp/numbers" || true
  threads=$(sed -n 's/^threads //p' "$tmp/counts")
  if [ "$status" -ne 0 ] || [ "$threads" != 1 ] ||
     [ "$(wc -l <"$tmp/frames")" -ne "$(wc -l <"$tmp/numbers")" ] || [ ! -s "$tmp/frames" ]; then
    cat "$tmp/err" >&2
    echo "$scene: frame_cost exited with $status, $threads threads," \
      "$(wc -l <"$tmp/numbers") counts with a draw for $(wc -l <"$tmp/frames") marked frames:" \
      "no figure" >&2
    exit 1
  fi
  sed 's/^/  /' "$tmp/err"
  while read -r name clock hash verdict count draw; do
    echo "$name at clock $clock: $count instructions, the draw $draw (frame $hash $verdict the guard's)"
  done < <(paste -d ' ' "$tmp/frames" "$tmp/numbers")
  median() { cut -d ' ' -f "$1" "$tmp/numbers" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  summary+=("$scene $(median 1) $(median 2)")
done

echo "took $(( $(date +%s) - started )) s"
printf '%s\n' "${summary[@]}"
