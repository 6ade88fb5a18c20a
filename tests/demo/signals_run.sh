#!/usr/bin/env bash
# The real program in front of a file or pipe, each run ended soon after its
# first frame-rate line (the splash and the display wipe take 4 s first):
# - stdout into a file is line-buffered: the line is there while it runs;
# - SIGHUP and SIGQUIT end the run with status 1, through exit, as SIGINT and
#   SIGTERM do;
# - a reader that goes away neither kills the demo (SIGPIPE) nor changes its
#   status: it runs on until stopped, and SIGTERM still gives 1; the failed
#   write is said once on stderr;
# - so is one to a full device, and one past the file size limit (SIGXFSZ
#   does not kill the run either);
# - with stdout closed, the frame-rate lines do not land in the first file
#   that the program opens next (the disk audio driver's output here).
# Of stderr only the program's own lines count ("demo: ..."): the ARM
# program's module commands fail through the host's shell, which says so.
# The runs go in parallel. Each starts with the three signals at their
# default action: a shell starts background jobs with SIGQUIT ignored, and
# the program keeps a signal that it was told to ignore.
set -u
demo=$1
run_demo=(env --default-signal=HUP,QUIT,PIPE "$demo")  # env execs: same pid
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Waits up to 30 s for a frame-rate line in file $1.
wait_for_line() {
  for _ in $(seq 300); do
    grep -q ' fps$' "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# A run that ignores its stop signal would play on for two minutes.
stop_within_10s() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "pid $1 still runs 10 s after its signal: killed"
  kill -KILL "$1"
}

stopped_by() {
  local sig=$1 log=$dir/$1.log
  "${run_demo[@]}" >"$log" &
  local pid=$!
  local problems=""
  if ! wait_for_line "$log"; then
    problems="no frame-rate line in its log file after 30 s (stdout is not line-buffered);"
  fi
  kill -"$sig" "$pid"
  stop_within_10s "$pid"
  wait "$pid"
  local status=$?
  [ "$status" -eq 1 ] || problems="$problems exit status $status after SIG$sig, expected 1;"
  if [ -n "$problems" ]; then
    echo "SIG$sig: $problems"
    return 1
  fi
  echo "SIG$sig: frame-rate line in the log while running, status 1"
}

reader_leaves() {
  mkfifo "$dir/pipe"
  timeout 30 head -n 1 <"$dir/pipe" >"$dir/first" &
  local reader=$!
  "${run_demo[@]}" >"$dir/pipe" 2>"$dir/pipe.err" &
  local pid=$!
  wait "$reader"
  if ! grep -q ' fps$' "$dir/first"; then
    echo "closed stdout: no frame-rate line reached the reader within 30 s (stdout is not line-buffered)"
    kill -KILL "$pid"
    wait "$pid"
    return 1
  fi
  # The reader has gone; the next frame-rate lines come within a few
  # seconds and must fail quietly.
  for _ in $(seq 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null
  stop_within_10s "$pid"
  wait "$pid"
  local status=$?
  if [ "$status" -ne 1 ]; then
    echo "reader gone: exit status $status (141 is death by SIGPIPE), expected 1 after SIGTERM"
    return 1
  fi
  if [ "$(grep '^demo: ' "$dir/pipe.err")" != "demo: standard output: Broken pipe" ]; then
    echo "reader gone: stderr is not the one line on the failed write:"
    cat "$dir/pipe.err"
    return 1
  fi
  echo "reader gone: the demo said so once, ran on and SIGTERM ended it with status 1"
}

# unwritable <name> <expected stderr> <function>: the function execs the
# demo with stdout on something that fails every write; the failure is said
# once, the run goes on, SIGTERM ends it with status 1.
unwritable() {
  local name=$1 expected=$2
  "$3" 2>"$dir/$name.err" &
  local pid=$!
  for _ in $(seq 300); do
    grep -q '^demo: ' "$dir/$name.err" && break
    sleep 0.1
  done
  # More lines fail in the next two seconds; none is said again.
  sleep 2
  kill -TERM "$pid" 2>/dev/null
  stop_within_10s "$pid"
  wait "$pid"
  local status=$?
  if [ "$status" -ne 1 ] || [ "$(grep '^demo: ' "$dir/$name.err")" != "$expected" ]; then
    echo "$name: exit status $status (expected 1), stderr (expected \"$expected\"):"
    cat "$dir/$name.err"
    return 1
  fi
  echo "$name: the failed write said once, SIGTERM ended the run with status 1"
}

to_full_device() {
  exec "${run_demo[@]}" >/dev/full
}

# A file already past a size limit of 1 KiB: every write to it fails, and
# raises SIGXFSZ.
past_size_limit() {
  head -c 2048 /dev/zero >"$dir/limited"
  ulimit -f 1
  exec "${run_demo[@]}" >>"$dir/limited"
}

closed_stdout() {
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" "${run_demo[@]}" >&- &
  local pid=$!
  # The audio opens after the splash and the display wipe; the first
  # frame-rate line comes a second later.
  for _ in $(seq 300); do
    [ -s "$dir/audio.raw" ] && break
    sleep 0.1
  done
  sleep 3
  kill -TERM "$pid"
  stop_within_10s "$pid"
  wait "$pid"
  local status=$?
  if [ "$status" -ne 1 ] || [ ! -s "$dir/audio.raw" ] || grep -aq 'fps' "$dir/audio.raw"; then
    echo "closed stdout: exit status $status (expected 1), $(grep -ac 'fps' "$dir/audio.raw") frame-rate lines in the audio file"
    return 1
  fi
  echo "closed stdout: no text in the audio file, status 1 after SIGTERM"
}

stopped_by HUP & hup=$!
stopped_by QUIT & quit=$!
reader_leaves & pipe=$!
unwritable "full device" "demo: standard output: No space left on device" to_full_device & full=$!
unwritable "size limit" "demo: standard output: File too large" past_size_limit & limit=$!
closed_stdout & closed=$!
failures=0
for job in "$hup" "$quit" "$pipe" "$full" "$limit" "$closed"; do
  wait "$job" || failures=$((failures + 1))
done
exit $((failures > 0))
