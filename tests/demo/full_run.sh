#!/usr/bin/env bash
# Runs the whole demo headless and checks what it leaves: exit status 0,
# seven average lines, and nothing else on stdout but frame-rate lines.
# A second run at the same time has no music file and must play the same
# sequence silently. Without a usable display the demo refuses at once.
set -u
demo=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

no_video_status=0
SDL_VIDEODRIVER=no-such-driver "$demo" >"$tmp/no_video.out" 2>"$tmp/no_video.err" || no_video_status=$?
if [ "$no_video_status" -ne 2 ] || ! grep -q '^demo: cannot set the 320x240 16-bit video mode: ' "$tmp/no_video.err" ||
   [ -s "$tmp/no_video.out" ]; then
  echo "without a display: expected status 2 and one line on stderr, got status $no_video_status"
  cat "$tmp/no_video.err" "$tmp/no_video.out"
  exit 1
fi

# The silent run reads the same images from a data directory of its own.
mkdir -p "$tmp/silent/data"
for image in "$PWD"/data/*.png; do
  ln -s "$image" "$tmp/silent/data/"
done
(cd "$tmp/silent" && exec "$demo") >"$tmp/silent.out" &
silent_pid=$!

status=0
"$demo" >"$tmp/full.out" || status=$?
silent_status=0
wait "$silent_pid" || silent_status=$?

# check <name> <status> <stdout file>
check() {
  if [ "$2" -ne 0 ]; then
    echo "$1: demo exited with status $2"
    return 1
  fi
  local averages others
  averages=$(grep -c -E '^avg\. fps: [0-9]+\.[0-9]{6}$' "$3")
  if [ "$averages" -ne 7 ]; then
    echo "$1: expected 7 average lines, got $averages"
    cat "$3"
    return 1
  fi
  others=$(grep -v -E '^avg\. fps: [0-9]+\.[0-9]{6}$' "$3" | grep -v -E '^( {3}[0-9]| {2}[0-9]{2}| [0-9]{3}|[0-9]{4,}) fps$')
  if [ -n "$others" ]; then
    echo "$1: unexpected lines on stdout:"
    echo "$others"
    return 1
  fi
  echo "$1: demo ran: $(grep -c -E ' fps$' "$3") frame-rate lines, $averages averages"
}

result=0
check "with music" "$status" "$tmp/full.out" || result=1
check "without the music file" "$silent_status" "$tmp/silent.out" || result=1
exit "$result"
