// The handheld's platform services: its kernel module and its cache flush.
// Kept in one small unit so everything else stays portable.
#pragma once

namespace demo {

// Reloads the "mmuhack" kernel module and tests its device node. Returns true
// when "/dev/mmuhack" could be opened (it is closed again at once).
bool mmuhack();

// Removes the kernel module again; registered with atexit.
void mmuunhack();

// Sets the process up for a run with a file or pipe in front of it: stdout
// becomes line-buffered, so each frame-rate line is written when printed;
// SIGPIPE is ignored, so a reader that goes away makes writes to stdout fail
// instead of killing the run; SIGHUP and SIGQUIT, unless they are ignored
// already (nohup), only record a stop request, which the frame loop honours
// as it does SIGINT and SIGTERM: exit(1) at the next frame, with the exit
// handlers run.
void prepare_process();

// True once SIGHUP or SIGQUIT has arrived.
bool stop_requested();

}  // namespace demo

// Writes the data cache back over [start, end) so that the pixels the
// processor wrote are in memory before SDL copies the frame. Returns the
// system call's result (0 on success).
int flush_uppermem_cache(void* start, void* end, int flags);
