#!/usr/bin/env bash
# Stops the demo with SIGTERM during its first scene: the request reaches
# the frame as a quit event and the process ends with status 1.
set -u
demo=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$demo" >"$out" &
pid=$!
# The splash (3 s) and the display wipe (1 s) come first.
sleep 6
kill -TERM "$pid"
wait "$pid"
status=$?
if [ "$status" -ne 1 ]; then
  echo "expected exit status 1 after SIGTERM, got $status"
  exit 1
fi
if grep -q 'avg\. fps' "$out"; then
  echo "the interrupted scene printed an average"
  exit 1
fi
echo "demo stopped by SIGTERM with status 1"
