#!/usr/bin/env bash
# Counts the ARM instructions one frame of each cost workload executes on the
# handheld's processor class (ARMv4T, soft-float, -O3), under qemu-arm.
#
#   bash bench/arm_frame_cost.sh [<workload> ...]     (default: all of them)
#
# Builds bench/frame_cost for ARM in build-arm-bench/ with the project's
# cross toolchain, then runs each workload at each of its fixed clock values
# under qemu-arm with the log of translated blocks (in_asm) and of every
# executed block (exec, unchained so that none is skipped). The instructions
# of the blocks executed between two executions of frame_cost_mark are one
# frame. Each run draws two frames at the same clock value and counts the
# second, so that first-use costs (the renderer's arrays growing) stay out.
# A count from the blocks is exact: with one instruction a block
# (qemu's -singlestep) the same frame counts the same.
#
# The output ends with one line per workload: <name> <median instructions
# per frame over its clock values>.
set -eu
cd "$(dirname "$0")/.."
build=build-arm-bench

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
  -DCMAKE_BUILD_TYPE=Release -DSWDEMO_COST_WORKLOADS=ON --no-warn-unused-cli >/dev/null
nice -n 10 cmake --build "$build" --target frame_cost -j4 >/dev/null
program=$build/bench/frame_cost
qemu=(qemu-arm -L /usr/arm-linux-gnueabi)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Reads the qemu log on stdin; prints the instruction count of each frame,
# one line per frame.
count_frames() {
  mawk '
    /^IN:/ { block = 1; pc = ""; n = 0; marker = ($2 == "frame_cost_mark"); next }
    block && /^0x[0-9a-f]+:/ {
      if (pc == "") { pc = substr($1, 3, length($1) - 3); sub(/^0+/, "", pc); if (marker) mark = pc }
      n++; next
    }
    block { if (pc != "") size[pc] = n; block = 0 }
    /^Trace / {
      split($0, f, "/"); p = f[2]; sub(/^0+/, "", p)
      if (!(p in size)) { print "unknown block " p > "/dev/stderr"; exit 1 }
      if (p == mark) { if (inside) print total; inside = !inside; total = 0; next }
      total += size[p]
    }'
}

if [ $# -gt 0 ]; then
  wanted=" $* "
else
  wanted=""
fi

summary=()
while read -r name clocks; do
  if [ -n "$wanted" ] && [[ "$wanted" != *" $name "* ]]; then
    continue
  fi
  counts=()
  for clock in $clocks; do
    fifo=$tmp/log
    rm -f "$fifo"
    mkfifo "$fifo"
    count_frames <"$fifo" >"$tmp/frames" &
    reader=$!
    "${qemu[@]}" -d in_asm,exec,nochain -D "$fifo" "$program" "$name" "$clock" 2 >/dev/null
    wait "$reader"
    second=$(sed -n 2p "$tmp/frames")
    echo "$name at clock $clock: $second instructions (first frame $(sed -n 1p "$tmp/frames"))"
    counts+=("$second")
  done
  median=$(printf '%s\n' "${counts[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  summary+=("$name $median")
done < <("${qemu[@]}" "$program" --list)

printf '%s\n' "${summary[@]}"
