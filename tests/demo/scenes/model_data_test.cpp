// The committed extruded model: counts, runs, caps, side walls, unit normals,
// bounding boxes and the winding of every triangle, checked on the 16.16
// values the scene draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "demo/frame.h"

namespace {

#include "demo/scenes/model_data.inc"

// One vertex as raw 16.16 words: position in p, normal in n, both ordered x, y, z, so 0x10000
// stands for 1.0.
struct Record {
    int32_t p[3], n[3];
};

class Model : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The conversion rewrites vertex_data in place, and gtest calls this again for each pass
        // of --gtest_repeat. Without the flag, a second pass would convert words that are already
        // fixed-point.
        static bool converted = false;
        if (!converted) {
            demo::convert_to_fixed(vertex_data, sizeof vertex_data / sizeof vertex_data[0]);
            converted = true;
        }
    }
    static Record record(int i)
    {
        Record r;
        for (int k = 0; k < 3; ++k) {
            // A record is six consecutive words, so record 2 has its position at words 12 to 14
            // and its normal at 15 to 17. The index is not checked; callers keep it within 0..887.
            r.p[k] = demo::table_word(vertex_data, 6 * i + k);
            r.n[k] = demo::table_word(vertex_data, 6 * i + 3 + k);
        }
        return r;
    }
};

// The cast truncates toward zero: 2.714f becomes 177864 and -4.662f becomes -305528. The box
// checks compare for equality, so the table's conversion has to round the same way.
constexpr int32_t fix(float f) { return static_cast<int32_t>(f * 65536.0f); }

TEST_F(Model, CountsAndRuns)
{
    ASSERT_EQ(sizeof vertex_data / sizeof vertex_data[0], 888u * 6);
    ASSERT_EQ(sizeof index_data / sizeof index_data[0], 1515u);
    const struct {
        int first, count, lo, hi;
    } runs[] = {{0, 1029, 0, 641}, {1029, 486, 642, 887}};
    for (const auto& run : runs) {
        const int* b = index_data + run.first;
        EXPECT_EQ(*std::min_element(b, b + run.count), run.lo);
        EXPECT_EQ(*std::max_element(b, b + run.count), run.hi);
    }
    int at[2] = {0, 0};
    for (int i = 0; i < 888; ++i) {
        const int32_t z = record(i).p[2];
        ASSERT_TRUE(z == 0 || z == 0x10000) << "record " << i << " z 0x" << std::hex << z;
        ++at[z != 0];
    }
    EXPECT_EQ(at[0], 444);
    EXPECT_EQ(at[1], 444);
}

TEST_F(Model, UnitNormalsAndBoundingBoxes)
{
    for (int i = 0; i < 888; ++i) {
        const Record r = record(i);
        // A component of 1.0 squares to 2^32, which needs 64 bits. Dividing by 65536 brings a unit
        // normal to 65536, where the tolerance of 8 allows a length error of about 4 raw units.
        const int64_t len2 = int64_t(r.n[0]) * r.n[0] + int64_t(r.n[1]) * r.n[1] + int64_t(r.n[2]) * r.n[2];
        // within a few units of 1.0 after truncation of each component
        EXPECT_NEAR(static_cast<double>(len2) / 65536.0, 65536.0, 8.0) << "record " << i;
    }
    const struct {
        int lo, hi;
        float x0, x1, y0, y1;
    } boxes[] = {
        {0, 887, -4.662f, 4.848f, -1.218f, 1.002f},
        {0, 641, -4.662f, 2.714f, -1.165f, 0.463f},
        {642, 887, 2.682f, 4.848f, -1.218f, 1.002f},
    };
    for (const auto& b : boxes) {
        int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
        for (int i = b.lo; i <= b.hi; ++i) {
            const Record r = record(i);
            x0 = std::min(x0, r.p[0]);
            x1 = std::max(x1, r.p[0]);
            y0 = std::min(y0, r.p[1]);
            y1 = std::max(y1, r.p[1]);
        }
        EXPECT_EQ(x0, fix(b.x0)) << "records " << b.lo << ".." << b.hi;
        EXPECT_EQ(x1, fix(b.x1)) << "records " << b.lo << ".." << b.hi;
        EXPECT_EQ(y0, fix(b.y0)) << "records " << b.lo << ".." << b.hi;
        EXPECT_EQ(y1, fix(b.y1)) << "records " << b.lo << ".." << b.hi;
    }
}

// Front caps at z = 1 facing +z, back caps at z = 0 facing -z, side walls
// with normals in the x-y plane; every triangle counter-clockwise seen from
// the side its vertex normals point to.
TEST_F(Model, CapsSidesAndWinding)
{
    int front = 0, back = 0, side = 0;
    for (int t = 0; t < 505; ++t) {
        const Record v[3] = {record(index_data[3 * t]), record(index_data[3 * t + 1]), record(index_data[3 * t + 2])};
        int64_t e1[3], e2[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = int64_t(v[1].p[k]) - v[0].p[k];
            e2[k] = int64_t(v[2].p[k]) - v[0].p[k];
        }
        // Cross product e1 x e2, which points at the viewer who sees v0, v1, v2 counter-clockwise.
        // Edges along +x and +y give +z, as a front cap needs.
        const double g[3] = {double(e1[1] * e2[2] - e1[2] * e2[1]), double(e1[2] * e2[0] - e1[0] * e2[2]),
                             double(e1[0] * e2[1] - e1[1] * e2[0])};
        for (const Record& r : v) {
            // Strictly greater, so a triangle without area fails as well: its cross product is
            // zero.
            EXPECT_GT(g[0] * r.n[0] + g[1] * r.n[1] + g[2] * r.n[2], 0.0) << "triangle " << t;
        }
        const bool all_front = std::all_of(v, v + 3, [](const Record& r) { return r.p[2] == 0x10000 && r.n[2] == 0x10000; });
        const bool all_back = std::all_of(v, v + 3, [](const Record& r) { return r.p[2] == 0 && r.n[2] == -0x10000; });
        const bool wall = std::all_of(v, v + 3, [](const Record& r) { return r.n[2] == 0; });
        if (all_front) {
            ++front;
        } else if (all_back) {
            ++back;
        } else {
            // A failure here does not stop the loop, and the triangle still counts as a side.
            EXPECT_TRUE(wall) << "triangle " << t << " is neither cap nor side wall";
            ++side;
        }
    }
    // The three counts add up to the 505 triangles; the two caps are not split into equal numbers.
    EXPECT_EQ(front, 111);
    EXPECT_EQ(back, 144);
    EXPECT_EQ(side, 250);
}

}  // namespace
