// Frames of the tunnel scene at chosen clock values, against reference
// images: the opening wipe, two running frames (one looking along the tube,
// one straight at its wall) and the closing wipe.
#include <gtest/gtest.h>

#include "demo/scenes.h"
#include "scene_driver.h"

namespace {

TEST(Scene3, Frames)
{
    // The scene starts where it starts in the normal sequence.
    const uint32_t t = demo::find_scene("tunnel")->start;
    const auto frames = demo_test::run_scene(scene3, {t, t + 600, t + 1632, t + 8969, t + 15400});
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
