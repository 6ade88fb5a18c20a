// Frames of the crystal scene at chosen clock values, against reference
// images: the opening wipe, two running frames and the closing wipe. The
// frame that ends the scene is drawn but not shown.
#include <gtest/gtest.h>

#include "demo/scenes.h"
#include "scene_driver.h"

namespace {

TEST(Scene1, Frames)
{
    // The scene starts where it starts in the normal sequence.
    const uint32_t t = demo::find_scene("crystal")->start;
    const auto frames = demo_test::run_scene(scene1, {t, t + 600, t + 3000, t + 7777, t + 15500});
    ASSERT_EQ(frames.size(), 5u);  // the sixth, ending frame is not shown

    for (uint16_t p : frames[0].pixels) {  // elapsed 0: the wipe covers all
        ASSERT_EQ(p, 0);
    }
    EXPECT_TRUE(demo_test::matches_reference(frames[1], "crystal_opening"));
    EXPECT_TRUE(demo_test::matches_reference(frames[2], "crystal_running_a"));
    EXPECT_TRUE(demo_test::matches_reference(frames[3], "crystal_running_b"));
    EXPECT_TRUE(demo_test::matches_reference(frames[4], "crystal_closing"));
}

}  // namespace
