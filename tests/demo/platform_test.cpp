// The platform layer: the cache flush over a frame-sized buffer, and the
// module's device-node test, which must tell the truth about the node and
// leave no descriptor behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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
