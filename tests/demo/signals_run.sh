#!/usr/bin/env bash
# The real program in front of a file or pipe, each run ended soon after its
# first frame-rate line (the splash and the display wipe take 4 s first):
# - stdout into a file is line-buffered: the line is there while it runs;
# - SIGHUP and SIGQUIT end the run with status 1, through exit, as SIGINT and
#   SIGTERM do;
# - a reader that goes away neither kills the demo (SIGPIPE) nor changes its
#   status: it runs on until stopped, and SIGTERM still gives 1.
# The three runs go in parallel. Each starts with the three signals at their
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
  "${run_demo[@]}" >"$dir/pipe" &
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
    echo "closed stdout: exit status $status (141 is death by SIGPIPE), expected 1 after SIGTERM"
    return 1
  fi
  echo "closed stdout: the demo ran on and SIGTERM ended it with status 1"
}

stopped_by HUP & hup=$!
stopped_by QUIT & quit=$!
reader_leaves & pipe=$!
failures=0
for job in "$hup" "$quit" "$pipe"; do
  wait "$job" || failures=$((failures + 1))
done
exit $((failures > 0))
