// The handheld's platform services: its kernel module and its cache flush.
// Kept in one small unit so everything else stays portable.
#pragma once

namespace demo {

// Reloads the "mmuhack" kernel module and tests its device node. Returns true
// when "/dev/mmuhack" could be opened (it is closed again at once).
bool mmuhack();

// Removes the kernel module again; registered with atexit.
void mmuunhack();

// Sets the process up for a run with a file or pipe in front of it (and
// registers the last exit handler, see skip_final_flush): each of
// descriptors 0, 1 and 2 that is closed is opened on /dev/null, before
// anything else opens a file; stdout becomes line-buffered, so each
// frame-rate line is written when printed; SIGPIPE and SIGXFSZ are ignored,
// so a reader that goes away or a file size limit makes writes to stdout
// fail instead of killing the run; SIGHUP and SIGQUIT, unless they are ignored
// already (nohup), only record a stop request, which the frame loop honours
// as it does SIGINT and SIGTERM: exit(1) at the next frame, with the exit
// handlers run.
void prepare_process();

// For an exit handler that leaves a stream stuck (SDL's audio output on a
// device that takes no more data): at the end of exit, after every other
// handler, stdout and stderr are flushed and the process ends with its
// status, without the C library's flush of every other stream, which would
// wait on the stuck one for ever. Takes effect in a process set up by
// prepare_process.
void skip_final_flush();

// True once SIGHUP or SIGQUIT has arrived.
bool stop_requested();

}  // namespace demo

// Writes the data cache back over [start, end) so that the pixels the
// processor wrote are in memory before SDL copies the frame. Returns the
// system call's result (0 on success).
int flush_uppermem_cache(void* start, void* end, int flags);
