#!/usr/bin/env bash
# Without a usable display the demo refuses at once: status 2, one line on
# stderr, nothing on stdout.
set -u
demo=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

status=0
SDL_VIDEODRIVER=no-such-driver "$demo" >"$tmp/out" 2>"$tmp/err" || status=$?
if [ "$status" -ne 2 ] || ! grep -q '^demo: cannot set the 320x240 16-bit video mode: ' "$tmp/err" ||
   [ "$(wc -l <"$tmp/err")" -ne 1 ] || [ -s "$tmp/out" ]; then
  echo "without a display: expected status 2 and one line on stderr, got status $status"
  cat "$tmp/err" "$tmp/out"
  exit 1
fi
echo "without a display: refused with status 2"
