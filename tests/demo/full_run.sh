#!/usr/bin/env bash
# Runs the whole demo headless and checks what it leaves: exit status 0,
# seven average lines, and nothing else on stdout but frame-rate lines.
set -u
demo=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$demo" >"$out"
status=$?
if [ "$status" -ne 0 ]; then
  echo "demo exited with status $status"
  exit 1
fi
averages=$(grep -c -E '^avg\. fps: [0-9]+\.[0-9]{6}$' "$out")
if [ "$averages" -ne 7 ]; then
  echo "expected 7 average lines, got $averages"
  cat "$out"
  exit 1
fi
others=$(grep -v -E '^avg\. fps: [0-9]+\.[0-9]{6}$' "$out" | grep -v -E '^( {3}[0-9]| {2}[0-9]{2}| [0-9]{3}|[0-9]{4,}) fps$')
if [ -n "$others" ]; then
  echo "unexpected lines on stdout:"
  echo "$others"
  exit 1
fi
reports=$(grep -c -E ' fps$' "$out")
echo "demo ran: $reports frame-rate lines, $averages averages"
