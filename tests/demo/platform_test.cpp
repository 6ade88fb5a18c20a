// The platform layer: the cache flush over a frame-sized buffer, the
// module's device-node test, which must tell the truth about the node and
// leave no descriptor behind, and the process set-up: closed standard
// descriptors and the end of a process that has a stuck stream.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/platform.h"

TEST(Platform, CacheFlushOverAFrameSucceedsAndKeepsItsPixels)
{
    std::vector<unsigned char> frame(320 * 240 * 2);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<unsigned char>(i * 7);
    }
    const std::vector<unsigned char> before = frame;
    EXPECT_EQ(flush_uppermem_cache(frame.data(), frame.data() + frame.size(), 0), 0);
    EXPECT_EQ(frame, before);
}

namespace {

bool is_dev_null(int fd)
{
    struct stat st, null_st;
    return fstat(fd, &st) == 0 && stat("/dev/null", &null_st) == 0 && S_ISCHR(st.st_mode) &&
           st.st_rdev == null_st.st_rdev;
}

// Closes stdin and stdout, sets the process up and exits 0 when both are
// open on /dev/null, and a file opened next gets a descriptor above 2.
void prepare_with_closed_descriptors()
{
    close(0);
    close(1);
    demo::prepare_process();
    if (!is_dev_null(0) || !is_dev_null(1) || is_dev_null(2)) {
        std::fprintf(stderr, "descriptors 0 and 1 are not /dev/null, or 2 became it\n");
        std::exit(1);
    }
    const int fd = open("/dev/null", O_RDONLY);
    std::exit(fd > 2 ? 0 : 1);
}

// A stream whose data can never be written: a pipe filled to capacity that
// nobody reads, with more data buffered on top. exit's flush of it blocks
// unless skip_final_flush was asked for; alarm() makes a hang a failure.
void exit_with_a_stuck_stream(const char* out_path)
{
    demo::prepare_process();
    alarm(10);
    int p[2];
    if (pipe(p) != 0) {
        std::exit(100);
    }
    fcntl(p[1], F_SETFL, O_NONBLOCK);
    char block[4096] = {};
    while (write(p[1], block, sizeof block) > 0) {
    }
    fcntl(p[1], F_SETFL, 0);
    std::FILE* stuck = fdopen(p[1], "w");
    std::fputs("never written", stuck);
    // stdout's last text, not yet flushed (no newline), into out_path.
    const int out = open(out_path, O_WRONLY | O_TRUNC);
    dup2(out, 1);
    close(out);
    std::printf("the last text");
    demo::skip_final_flush();
    std::exit(3);
}

}  // namespace

TEST(Platform, ClosedStandardDescriptorsAreOpenedOnDevNull)
{
    EXPECT_EXIT(prepare_with_closed_descriptors(), testing::ExitedWithCode(0), "^$");
}

TEST(Platform, SkipFinalFlushEndsTheExitWithItsStatusAndStdoutFlushed)
{
    char path[] = "/tmp/platform_test_out.XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EXIT(exit_with_a_stuck_stream(path), testing::ExitedWithCode(3), "^$");
    std::string text;
    if (std::FILE* f = std::fopen(path, "r")) {
        for (int c; (c = std::fgetc(f)) != EOF;) {
            text.push_back(static_cast<char>(c));
        }
        std::fclose(f);
    }
    unlink(path);
    EXPECT_EQ(text, "the last text");
}

#if !defined(__arm__)
namespace {

// The lowest descriptor number the process would get next.
int next_descriptor()
{
    const int fd = dup(0);
    close(fd);
    return fd;
}

}  // namespace

// On the handheld mmuhack runs the module commands, which a test must not
// do on a machine of its own; the desktop form runs none.
TEST(Platform, ModuleTestReportsTheDeviceNodeAndLeavesNoDescriptorOpen)
{
    const int fd = open("/dev/mmuhack", O_RDWR);
    const bool node_opens = fd >= 0;
    if (node_opens) {
        close(fd);
    }
    const int next = next_descriptor();
    EXPECT_EQ(demo::mmuhack(), node_opens);
    EXPECT_EQ(next_descriptor(), next) << "a descriptor was left open or another one closed";
    demo::mmuunhack();
    EXPECT_EQ(next_descriptor(), next);
}
#endif
