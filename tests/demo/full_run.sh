#!/usr/bin/env bash
# Runs the whole demo headless in real time and checks what it leaves: exit
# status 0, seven average lines, and nothing else on stdout but frame-rate
# lines. A second run at the same time has no music file and must play the
# same sequence silently.
set -u
demo=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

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
