// Star sprites scene, frame by frame with a chosen clock. The sprites follow
// the absolute clock, so the frames start where the scene starts in the full
// sequence (about 80 s after start-up).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "demo/scenes.h"
#include "scene_driver.h"

namespace {

bool all_black(const demo_test::Frame& f)
{
    for (uint16_t p : f.pixels)
        if (p != 0)
            return false;
    return true;
}

TEST(Scene5Frames, SpritesOverTheBackground)
{
    const uint32_t start = 80000;
    const std::vector<demo_test::Frame> frames =
        demo_test::run_scene(scene5, {start, start + 1000, start + 5432, start + 10000, start + 15500});
    ASSERT_EQ(frames.size(), 6u);  // the five chosen frames and the ending one

    EXPECT_TRUE(all_black(frames[0])) << "the opening wipe covers the first frame";
    EXPECT_TRUE(matches_reference(frames[1], "star_sprites_81000"));
    EXPECT_TRUE(matches_reference(frames[2], "star_sprites_85432"));
    EXPECT_TRUE(matches_reference(frames[3], "star_sprites_90000"));
    EXPECT_TRUE(matches_reference(frames[4], "star_sprites_closing"));  // half-way through the closing wipe
    EXPECT_TRUE(all_black(frames[5])) << "the closing wipe covers the last frame";
}

}  // namespace
