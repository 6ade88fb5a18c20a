// Frames of the tunnel scene at chosen clock values, against reference
// images: the opening wipe, two running frames (one looking along the tube,
// one straight at its wall) and the closing wipe.
#include <gtest/gtest.h>

#include "demo/scenes.h"
#include "scene_driver.h"

namespace {

TEST(Scene3, Frames)
{
    // The scene starts at 47 s, as in the normal sequence.
    const auto frames = demo_test::run_scene(scene3, {47000, 47600, 48632, 55969, 62400});
    ASSERT_EQ(frames.size(), 6u);  // the ending frame is shown too

    for (uint16_t p : frames[0].pixels) {  // elapsed 0: the wipe covers all
        ASSERT_EQ(p, 0);
    }
    EXPECT_TRUE(demo_test::matches_reference(frames[1], "tunnel_opening"));
    EXPECT_TRUE(demo_test::matches_reference(frames[2], "tunnel_along"));
    EXPECT_TRUE(demo_test::matches_reference(frames[3], "tunnel_wall"));
    EXPECT_TRUE(demo_test::matches_reference(frames[4], "tunnel_closing"));
    for (uint16_t p : frames[5].pixels) {  // past the end time: black
        ASSERT_EQ(p, 0);
    }
}

}  // namespace
