#!/usr/bin/env bash
# The real program on an audio device that stops taking data: SDL's disk
# audio driver writing into a FIFO whose reader holds it open and never
# reads. Once the FIFO is full SDL's audio thread is stuck in a write for
# good and the music can neither play on nor fade out. Three runs at once,
# each in real time:
# - the whole sequence: it ends with status 0 within a few seconds of its
#   seventh average line, saying on stderr that the music did not stop;
# - SIGTERM right after the seventh average line, while it waits for the
#   music: status 1 within 1 s;
# - SIGTERM in the second scene: status 1 within 1 s.
# A run still there when its time is up is killed and counts as a failure.
set -u
demo=$1
run_demo=(env --default-signal=HUP,QUIT,PIPE "$demo")  # env execs: same pid
dir=$(mktemp -d)
readers=()
trap 'kill "${readers[@]}" 2>/dev/null; rm -rf "$dir"' EXIT

# One FIFO for each run, with its reader: opening blocks until the demo
# opens the FIFO for writing; from then on it only holds it open.
for name in end waiting scene; do
  mkfifo "$dir/$name.fifo"
  sleep 1000 <"$dir/$name.fifo" &
  readers+=($!)
done

# Starts the demo on the FIFO of run $1; sets pid.
start_on_stalled_fifo() {
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/$1.fifo" "${run_demo[@]}" >"$dir/$1.out" 2>"$dir/$1.err" &
  pid=$!
}

# Waits up to $2 tenths of a second for $3 lines matching "avg. fps" in
# file $1; false if the process $4 ends first or the time runs out.
wait_for_averages() {
  for _ in $(seq "$2"); do
    [ "$(grep -c '^avg\. fps' "$1")" -ge "$3" ] && return 0
    kill -0 "$4" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits up to $2 tenths of a second for process $1 to end; kills it if it
# does not.
ends_within() {
  for _ in $(seq "$2"); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$1"
  return 1
}

# check <name> <pid> <expected status> <problems so far>
finish() {
  local problems=$4 status=0
  wait "$2" || status=$?
  [ "$status" -eq "$3" ] || problems="$problems exit status $status, expected $3;"
  if [ -n "$problems" ]; then
    echo "$1: $problems"
    sed 's/^/  stderr: /' "$dir/$1.err"
    return 1
  fi
  echo "$1: ended with status $3"
}

natural_end() {
  start_on_stalled_fifo end
  local problems=""
  # The sequence takes about 110 s.
  if ! wait_for_averages "$dir/end.out" 1800 7 "$pid"; then
    problems="no seventh average line;"
  elif ! ends_within "$pid" 80; then
    problems="still running 8 s after its last scene: killed;"
  fi
  # Of stderr only the program's own lines count: SDL's disk writer
  # announces itself there too.
  if [ "$(grep '^demo: ' "$dir/end.err")" != \
       'demo: audio: the music has not stopped 2 s after its fade-out; ending without it' ]; then
    problems="$problems stderr is not the one line on the music;"
  fi
  finish end "$pid" 0 "$problems"
}

# stopped <name> <averages to wait for>
stopped() {
  start_on_stalled_fifo "$1"
  local problems=""
  if ! wait_for_averages "$dir/$1.out" 1800 "$2" "$pid"; then
    problems="no average line number $2;"
  else
    kill -TERM "$pid"
    ends_within "$pid" 10 || problems="still running 1 s after SIGTERM: killed;"
  fi
  finish "$1" "$pid" 1 "$problems"
}

natural_end & end_job=$!
stopped waiting 7 & waiting_job=$!
stopped scene 1 & scene_job=$!
failures=0
for job in "$end_job" "$waiting_job" "$scene_job"; do
  wait "$job" || failures=$((failures + 1))
done
exit $((failures > 0))
