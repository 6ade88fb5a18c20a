#!/usr/bin/env bash
# Side by side with Mesa's software renderer on one thread (llvmpipe,
# LP_NUM_THREADS=0): the tunnel and lava room frames, whole frames including
# the copy to the display (ours from one flip to the next), median frame
# time of 2000 frames after 200 warm-up frames, in three interleaved rounds
# (peer, then ours, per round).
#
#   bash bench/peer_compare.sh [<peer harness directory>]   (default ../shared/peer)
#
# The peer harness is run from a temporary copy (it builds beside itself);
# nothing of it enters the project. Ours is bench/peer_frames_bench from the
# desktop build in build/: the real scenes through the frame driver, at the
# peer's clock values. It runs scripts/setup.sh first and measures only a
# release build with the release flags (bench/release_flags.sh prints them).
# The output ends with one line per workload:
#   <name> peer <median us> ours <median us> ratio <peer / ours>
# each median taken over the three rounds' medians.
set -eu
cd "$(dirname "$0")/.."
peer_src=${1:-../shared/peer}
rounds=3
if [ ! -f "$peer_src/run.sh" ]; then
  echo "peer_compare: no peer harness in $peer_src (give its directory as the argument)" >&2
  exit 2
fi
bash scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
for source in bench/peer_frames_bench.cpp src/demo/scenes/tunnel.cpp src/demo/scenes/lava_room.cpp; do
  bash bench/release_flags.sh build "$source"
done
nice -n 10 cmake --build build --target peer_frames_bench -j4 >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$peer_src" "$tmp/peer"
chmod -R u+w "$tmp/peer"

declare -A peer ours
for ((r = 1; r <= rounds; r++)); do
  while read -r name driver med _; do
    peer[$name]+="$med "
    echo "round $r: $name $driver $med us/frame"
  done < <(cd "$tmp/peer" && DRIVERS=llvmpipe-st FRAMES=2000 WARMUP=200 ./run.sh 2>/dev/null)
  while read -r name med; do
    ours[$name]+="$med "
    echo "round $r: $name swr $med us/frame"
  done < <(./build/bench/peer_frames_bench --benchmark_format=csv 2>/dev/null |
           awk -F, '/^"whole_frames\// { split($1, n, "/"); printf "%s %.0f\n", n[2], $NF }')
done

median() { printf '%s\n' $1 | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for name in tunnel lava; do
  p=$(median "${peer[$name]}")
  o=$(median "${ours[$name]}")
  echo "$name peer $p ours $o ratio $(awk -v p="$p" -v o="$o" 'BEGIN { printf "%.2f", p / o }')"
done
