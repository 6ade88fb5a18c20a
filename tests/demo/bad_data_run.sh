#!/usr/bin/env bash
# The real program over a copy of data/ with files damaged: each bad file is
# found at start-up, before the splash, with one line "demo: <path>: <why>"
# on stderr, and the run ends with status 2 at once. Every row runs in a
# fresh copy; a run that does not end within 20 s counts as a failure (a
# FIFO read would block, a late check would wait for its scene). The PNG
# damages inside well-framed chunks are made by png_damage.pl.
set -u
demo=$(realpath "$1")
png_damage=$(dirname "$(realpath "$0")")/png_damage.pl
data=$(realpath data)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# Damage named $1 done to data file $2 (in the current directory's data/).
damage() {
  local f=data/$2
  case $1 in
    missing) rm "$f" ;;
    empty) : >"$f" ;;
    truncated) head -c "$(($(stat -c %s "$f") / 2))" "$data/$2" >"$f" ;;
    header-only) head -c 33 "$data/$2" >"$f" ;;
    not-png) echo "not an image" >"$f" ;;
    fifo) rm "$f" && mkfifo "$f" ;;
    directory) rm "$f" && mkdir "$f" ;;
    unreadable) chmod 000 "$f" ;;
    # The header's width and height say 16000 x 16000; nothing else changes.
    huge) printf '\x00\x00\x3e\x80\x00\x00\x3e\x80' | dd of="$f" bs=1 seek=16 conv=notrunc status=none ;;
    tunnel|lava|star|splash) cp "$data/$1.png" "$f" ;;  # another file's image
    ihdr-crc|idat-crc|bit-depth-3|critical-chunk|no-idat|bad-deflate|empty-chunks|1x1)
      perl "$png_damage" "$1" "$f" ;;
    *) echo "unknown damage $1"; exit 1 ;;
  esac
}

# As root every file is readable: the unreadable rows then run the program
# as nobody, or are skipped when that is not possible.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$demo"; then
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    run_as=(skip)
  fi
fi

# file(s) | damage(s) | status | stderr, one line per problem ("\n" between)
rows=(
  "splash.png|missing|2|demo: data/splash.png: No such file or directory"
  "splash.png|empty|2|demo: data/splash.png: is empty"
  "splash.png|truncated|2|demo: data/splash.png: is truncated"
  "background.png|header-only|2|demo: data/background.png: is truncated"
  "tunnel.png|not-png|2|demo: data/tunnel.png: is not a PNG image"
  "lava.png|fifo|2|demo: data/lava.png: is not a regular file"
  "star.png|directory|2|demo: data/star.png: is not a regular file"
  "tunnel.png|lava|2|demo: data/tunnel.png: is 256x256, the texture must be 128x128"
  "lava.png|tunnel|2|demo: data/lava.png: is 128x128, the texture must be 256x256"
  "star.png|splash|2|demo: data/star.png: is 320x240, the texture must be 256x256"
  "splash.png|huge|2|demo: data/splash.png: is 16000x16000, larger than the 320x240 screen"
  "background.png|huge|2|demo: data/background.png: is 16000x16000, the background must be 320x240"
  "lava.png|huge|2|demo: data/lava.png: is 16000x16000, the texture must be 256x256"
  "background.png|unreadable|2|demo: data/background.png: Permission denied"
  # Every frame of its scene starts from a copy of the background.
  "background.png|1x1|2|demo: data/background.png: is 1x1, the background must be 320x240"
  # Faults that only decoding finds, each in a file whose chunks are whole.
  "tunnel.png|ihdr-crc|2|demo: data/tunnel.png: is a damaged PNG image (IHDR: CRC error)"
  "lava.png|idat-crc|2|demo: data/lava.png: is a damaged PNG image (IDAT: CRC error)"
  "star.png|bit-depth-3|2|demo: data/star.png: is a damaged PNG image (Invalid IHDR data)"
  "splash.png|critical-chunk|2|demo: data/splash.png: is a damaged PNG image (XYZW: unhandled critical chunk)"
  "background.png|no-idat|2|demo: data/background.png: is a damaged PNG image (IEND: out of place)"
  "tunnel.png|bad-deflate|2|demo: data/tunnel.png: is a damaged PNG image (IDAT: invalid block type)"
  "star.png|empty-chunks|2|demo: data/star.png: is larger than 8 MiB, far more than an image of its size needs"
  "zelvane.ogg|fifo|2|demo: data/zelvane.ogg: is not a regular file"
  "zelvane.ogg|directory|2|demo: data/zelvane.ogg: is not a regular file"
  "zelvane.ogg|unreadable|2|demo: data/zelvane.ogg: Permission denied"
  "splash.png star.png background.png zelvane.ogg|missing directory fifo fifo|2|demo: data/splash.png: No such file or directory\ndemo: data/star.png: is not a regular file\ndemo: data/background.png: is not a regular file\ndemo: data/zelvane.ogg: is not a regular file"
)

failures=0
n=0
for row in "${rows[@]}"; do
  IFS='|' read -r files damages status message <<<"$row"
  n=$((n + 1))
  what="$files: $damages"
  prefix=()
  if [[ $damages == *unreadable* ]]; then
    if [ "${run_as[0]:-}" = skip ]; then
      echo "SKIP $what: running as root, and cannot run the program as another user"
      continue
    fi
    prefix=("${run_as[@]}")
  fi
  dir=$work/$n
  mkdir -p "$dir" && cp -r "$data" "$dir/data" && chmod -R a+rX "$dir"
  (
    cd "$dir" || exit 1
    read -r -a fs <<<"$files"
    read -r -a ds <<<"$damages"
    for i in "${!fs[@]}"; do damage "${ds[$i]}" "${fs[$i]}"; done
  ) || exit 1
  (cd "$dir" && timeout 20 "${prefix[@]}" "$demo" >"$dir/out" 2>"$dir/err")
  got=$?
  expected=$(printf '%b' "$message")
  if [ "$got" -ne "$status" ] || [ "$(cat "$dir/err")" != "$expected" ] || [ -s "$dir/out" ]; then
    echo "FAIL $what: status $got (expected $status)"
    echo "  stderr:   $(sed 's/^/|/' "$dir/err" | tr '\n' ' ')"
    echo "  expected: $(printf '%s\n' "$expected" | sed 's/^/|/' | tr '\n' ' ')"
    [ -s "$dir/out" ] && echo "  stdout:   $(head -c 200 "$dir/out" | tr '\n' ' ')"
    failures=$((failures + 1))
  else
    echo "ok   $what"
  fi
done
echo "$failures of $n rows failed"
exit $((failures > 0))
