// The handheld's platform services: its kernel module and its cache flush.
// Kept in one small unit so everything else stays portable.
#pragma once

namespace demo {

// Reloads the "mmuhack" kernel module and tests its device node. Returns true
// when "/dev/mmuhack" could be opened (it is closed again at once).
bool mmuhack();

// Removes the kernel module again; registered with atexit.
void mmuunhack();

}  // namespace demo

// Writes the data cache back over [start, end) so that the pixels the
// processor wrote are in memory before SDL copies the frame. Returns the
// system call's result (0 on success).
int flush_uppermem_cache(void* start, void* end, int flags);
