#include "viewer/tinclip/MergePoly.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kel;

namespace {

using Pts = std::vector<TPointX>;

void Fill(TPolylineList& L, const std::vector<Pts>& lines) {
    for (const Pts& pts : lines) {
        TMakePolyline& p = L.Items(L.Add());
        for (const TPointX& q : pts)
            p.Points().push_back(q);
    }
}

Pts PointsOf(const TMakePolyline& p) {
    return p.Points();
}

bool SamePts(const Pts& a, const Pts& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// The line equals one of the expected point runs, forwards or backwards.
bool MatchesEither(const TMakePolyline& got, Pts want) {
    if (SamePts(PointsOf(got), want))
        return true;
    std::reverse(want.begin(), want.end());
    return SamePts(PointsOf(got), want);
}

} // namespace

TEST(MakeCutLines, CleansAndChains) {
    struct Case {
        const char* name;
        std::vector<Pts> segments;
        size_t kept;             // pieces left in the segment list
        std::vector<Pts> chains; // expected chains in either direction, in output order
    };
    const std::vector<Case> cases = {
        {"a chain in mixed directions",
         {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 1, 0}}},
         3,
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}}}},
        {"three meeting at one point stay apart",
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}},
         3,
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}},
        {"a reversed duplicate goes",
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}},
         1,
         {{{0, 0, 0}, {1, 0, 0}}}},
        {"a piece inside another sharing an end goes",
         {{{0, 0, 0}, {2, 0, 1}}, {{0, 0, 0}, {1, 0, 0.5}}},
         1,
         {{{0, 0, 0}, {2, 0, 1}}}},
        {"a degenerate piece goes",
         {{{5, 5, 5}, {5, 5, 5}}, {{0, 0, 0}, {1, 1, 1}}},
         1,
         {{{0, 0, 0}, {1, 1, 1}}}},
    };
    for (const Case& c : cases) {
        TPolylineList seg(true), lines(true);
        Fill(seg, c.segments);
        MakeCutLines(seg, lines, 3, 8, 1e-12);
        EXPECT_EQ(static_cast<size_t>(seg.Count()), c.kept) << c.name;
        ASSERT_EQ(static_cast<size_t>(lines.Count()), c.chains.size()) << c.name;
        // Every expected chain is found once.
        for (const Pts& want : c.chains) {
            int n = 0;
            for (const TMakePolyline* l : lines.List())
                n += MatchesEither(*l, want);
            EXPECT_EQ(n, 1) << c.name;
        }
    }
}

TEST(ConnectPolylines, JoinsByEnds) {
    struct Case {
        const char* name;
        std::vector<Pts> src;
        bool nearest, dropClosed;
        bool joined;
        std::vector<Pts> out;
    };
    const std::vector<Case> cases = {
        {"appended reversed",
         {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 0}}},
         false,
         false,
         true,
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},
        {"joined in front",
         {{{1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
         false,
         false,
         true,
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},
        {"two candidates without nearest: no join",
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}},
         false,
         false,
         false,
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}},
        {"two candidates with nearest: the first",
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}},
         true,
         true,
         true,
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}},
        {"closed kept",
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, {{7, 7, 7}}},
         false,
         false,
         false,
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}}},
        {"closed dropped",
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, {{7, 7, 7}}},
         true,
         true,
         false,
         {}},
    };
    for (const Case& c : cases) {
        TPolylineList src(true), dst(true);
        Fill(src, c.src);
        Fill(dst, {{{9, 9, 9}, {8, 8, 8}}}); // emptied first
        EXPECT_EQ(ConnectPolylines(src, dst, 4, 1e-15, c.nearest, c.dropClosed), c.joined) << c.name;
        ASSERT_EQ(static_cast<size_t>(dst.Count()), c.out.size()) << c.name;
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_TRUE(SamePts(PointsOf(dst[static_cast<int>(i)]), c.out[i])) << c.name << " " << i;
    }
}
