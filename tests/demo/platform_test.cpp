// The platform layer: the cache flush over a frame-sized buffer, and the
// module's device-node test where there is no module.
#include <gtest/gtest.h>

#include <vector>

#include "demo/platform.h"

TEST(Platform, CacheFlushOverABufferSucceeds)
{
    std::vector<unsigned char> frame(320 * 240 * 2, 0x5a);
    EXPECT_EQ(flush_uppermem_cache(frame.data(), frame.data() + frame.size(), 0), 0);
}

#if !defined(__arm__)
// On the handheld mmuhack runs the module commands, which a test must not
// do on a machine of its own; the desktop form runs none.
TEST(Platform, NoModuleMeansNoDeviceNode)
{
    EXPECT_FALSE(demo::mmuhack());
    demo::mmuunhack();
}
#endif
