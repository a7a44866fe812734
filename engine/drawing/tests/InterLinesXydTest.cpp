// Polyline crossing buffers by layer group.
#include "engine/drawing/InterLinesXyd.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <set>

namespace kel::test {
namespace {

// Turns the flag for each layer into the set of marked layer numbers, so that a failed check
// prints the layers themselves.
std::set<int> Marked(const TLayerGroup& g) {
    std::set<int> out;
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i])
            out.insert(static_cast<int>(i));
    return out;
}

TEST(InterLinesXydTest, LayerListsMarkSingleLayersAndRangesInEitherOrder) {
    TInterLinesXyd x;
    // A reversed range such as 9-7 is read as 7 to 9, entries that are not numbers or lack a first
    // number are skipped, and ranges are cut at layer 4095.
    struct Case {
        const char* text;
        std::set<int> layers;
    } cases[] = {{"1,3-5,9-7", {1, 3, 4, 5, 7, 8, 9}},
                 {"a,2", {2}},
                 {"-3", {}},
                 {"4094-5000,", {4094, 4095}},
                 {"", {}}};
    // One object takes all the lists, so each call must return the next index, even for a list
    // that marks nothing.
    int32_t index = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(x.AddLayerGroup(c.text), index) << c.text;
        EXPECT_EQ(Marked(x.LayerGroup(index)), c.layers) << c.text;
        ++index;
    }
}

TEST(InterLinesXydTest, AnswerBuffersFollowTheGroupsAndAreFreedOnClear) {
    TInterLinesXyd x;
    TPointX pts[2] = {};
    pts[1].dX = 10;
    x.AddPolyline(2, pts, {7, 9});
    x.AddPolyline(0, nullptr, {});
    // Makes one answer buffer per layer group for each polyline. As no group was added, it first
    // makes one with all 4096 layers.
    x.InitAnsBuf();
    ASSERT_EQ(x.LayerGroupCount(), 1); // all layers
    EXPECT_EQ(Marked(x.LayerGroup(0)).size(), 4096u);
    ASSERT_EQ(x.GetItems(0)->AnsBuf.size(), 1u);
    EXPECT_EQ(x.GetInterCount(0, 0), 0);
    EXPECT_EQ(x.GetInterXyd(1, 0), nullptr);
    EXPECT_EQ(x.GetItems(0)->ExcludeID, (std::vector<int32_t>{7, 9}));
    // The packed polyline record's fields are read into locals first.
    TPolyLine p = x.GetPolyLines(0);
    const int32_t n = p.nN;
    const TPointX* pts0 = p.lpPoint;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(pts0[1].dX, 10.0);
    TPolyLine empty = x.GetPolyLines(1);
    const int32_t n1 = empty.nN;
    const TPointX* none = empty.lpPoint;
    EXPECT_EQ(n1, 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_THROW(x.GetInterCount(0, 1), EListError);
    EXPECT_THROW(x.GetItems(2), EListError);

    // The calculation's answers are freed with the polylines (ASan).
    TInterLinesAnsRec& a = x.GetItems(0)->AnsBuf[0];
    // Taken from the Brel allocator because Clear releases it; the count is set by hand along with
    // it.
    a.AnsXyd = static_cast<TInterXYD*>(BrelAllocMem(3 * sizeof(TInterXYD)));
    a.AnsCount = 3;
    EXPECT_EQ(x.GetInterCount(0, 0), 3);
    x.Clear();
    EXPECT_EQ(x.Count(), 0);
    // Clear drops the polylines and their answers but keeps the layer groups.
    EXPECT_EQ(x.LayerGroupCount(), 1);
}

} // namespace
} // namespace kel::test
