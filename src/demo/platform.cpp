#include "demo/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#if defined(__arm__)
#include <sys/syscall.h>
#endif

namespace demo {

namespace {

bool device_node_opens()
{
    const int fd = open("/dev/mmuhack", O_RDWR);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

volatile sig_atomic_t stop_signal = 0;

void request_stop(int)
{
    stop_signal = 1;  // all a handler may safely do; the frame loop exits
}

void stop_on(int signal_number)
{
    struct sigaction old;
    if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) {
        return;  // ignored or handled by someone who asked for it
    }
    struct sigaction action = {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

// A descriptor of 0, 1 or 2 that the caller left closed would go to the
// first file the program or SDL opens (an audio device, a data file), and
// the frame-rate lines with it. /dev/null takes each closed one first.
void open_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // Every lower descriptor is open by now, so open gives fd itself.
        const int null_fd = open("/dev/null", O_RDWR);
        if (null_fd >= 0 && null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}

bool final_flush_skipped = false;

// The last exit handler, registered before all others. The C library's own
// end flushes every open stream after the handlers; when one of them leads
// to a writer that no longer takes data (SDL's disk audio writer on a
// stalled pipe), that flush blocks for ever. After skip_final_flush the
// process ends here instead, with only its own output flushed.
void end_process(int status, void*)
{
    if (final_flush_skipped) {
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
}

}  // namespace

void prepare_process()
{
    on_exit(end_process, nullptr);
    open_standard_descriptors();
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    stop_on(SIGHUP);
    stop_on(SIGQUIT);
}

void skip_final_flush()
{
    final_flush_skipped = true;
}

bool stop_requested()
{
    return stop_signal != 0;
}

#if defined(__arm__)

// On the handheld the module maps the upper memory cacheable; every failure
// (no module file, not permitted) is harmless and ignored.
bool mmuhack()
{
    (void)std::system("/sbin/rmmod mmuhack");
    (void)std::system("/sbin/insmod mmuhack.o");
    return device_node_opens();
}

void mmuunhack()
{
    (void)std::system("/sbin/rmmod mmuhack");
}

#else

// A desktop has no such module, and loading a kernel object from the working
// directory is nothing a desktop program may do: no command runs. Only the
// device node is tested, which finds nothing here.
bool mmuhack()
{
    return device_node_opens();
}

void mmuunhack() {}

#endif

}  // namespace demo

#if defined(__arm__)

int flush_uppermem_cache(void* start, void* end, int flags)
{
#if defined(__ARM_EABI__)
    // The EABI reaches the private cache-flush call as __ARM_NR_cacheflush.
    return static_cast<int>(syscall(__ARM_NR_cacheflush, start, end, flags));
#else
    // The old ABI encodes the call number 0x9f0002 in the swi instruction.
    register void* r0 asm("r0") = start;
    register void* r1 asm("r1") = end;
    register int r2 asm("r2") = flags;
    asm volatile("swi 0x9f0002" : "+r"(r0) : "r"(r1), "r"(r2) : "memory");
    return static_cast<int>(reinterpret_cast<long>(r0));
#endif
}

#else

// Desktop processors keep their caches coherent with what SDL reads: the
// frame's pixels are in memory already.
int flush_uppermem_cache(void*, void*, int)
{
    return 0;
}

#endif
