/*
 * Builds road width blocks in memory for tests. The add and set calls collect component kinds,
 * names and row values per area in growing vectors, and Block() then writes the counts and raw
 * pointers of those vectors into the area records. A later change can move a vector's storage, so
 * pointers handed out earlier may dangle until Block() or Area() links them again. The fixture
 * owns all the memory and must outlive every use of the block.
 */
#pragma once
// Road width data for the tests: areas with their own component masters
// and row tables, owned by the fixture.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "alignment/tests/SorvanTestSupport.h"

namespace kel::testing {

struct TestSide {
    std::vector<std::int32_t> kinds;
    std::vector<double> mh;
    std::vector<char> names; // 20 bytes per component
};

// Backing storage for one area; index 0 of side is the left, 1 the right. Row values lie flat, row
// after row: with 3 left components, row 1's component 2 is fkL[1 * 3 + 2].
struct TestArea {
    TestSide side[2];
    TTeskOFK_MST_BLOCK mst;
    std::vector<double> fkSta, shift, fkL, fkR;
    std::vector<double> slpSta, slpL, slpR;
    std::vector<double> sfdSta, width, height;
};

class TestOfk {
public:
    TestOfk() { std::memset(&blk, 0, sizeof blk); }
    // A copied block would still point into the source's vectors.
    TestOfk(const TestOfk&) = delete;

    // A new area starting at sta; returns its index.
    int AddArea(double sta, std::vector<std::int32_t> left, std::vector<std::int32_t> right) {
        store.emplace_back();
        TestArea& t = store.back();
        t.side[0].kinds = std::move(left);
        t.side[1].kinds = std::move(right);
        for (auto& s : t.side) {
            s.mh.assign(s.kinds.size(), 0.0);
            // Zero filling ends each name: "comp0" takes 5 of its 20 bytes.
            s.names.assign(s.kinds.size() * 20, 0);
            for (std::size_t c = 0; c < s.kinds.size(); ++c) {
                std::string n = "comp" + std::to_string(c);
                std::memcpy(s.names.data() + 20 * c, n.data(), n.size());
            }
        }
        // Zeroed, so the planned height has mode 0 and zero data until SetPh is called.
        TTeskOFK_AREA a;
        std::memset(&a, 0, sizeof a);
        a.sta = sta;
        areas.push_back(a);
        return int(areas.size()) - 1;
    }
    // Width rows: per row the station, shift and the widths of both sides.
    void AddWidthRow(int i, double sta, double shift, std::vector<double> l, std::vector<double> r) {
        TestArea& t = store[i];
        t.fkSta.push_back(sta);
        t.shift.push_back(shift);
        t.fkL.insert(t.fkL.end(), l.begin(), l.end());
        t.fkR.insert(t.fkR.end(), r.begin(), r.end());
    }
    void AddSlopeRow(int i, double sta, std::vector<double> l, std::vector<double> r) {
        TestArea& t = store[i];
        t.slpSta.push_back(sta);
        t.slpL.insert(t.slpL.end(), l.begin(), l.end());
        t.slpR.insert(t.slpR.end(), r.begin(), r.end());
    }
    void AddSurfaceRow(int i, double sta, double wl, double wr, double hl, double hr) {
        TestArea& t = store[i];
        t.sfdSta.push_back(sta);
        // Surface rows hold a left and right pair, so row r sits at 2r and 2r + 1.
        t.width.insert(t.width.end(), {wl, wr});
        t.height.insert(t.height.end(), {hl, hr});
    }
    // Needs one step per component, since the count passed on comes from kinds alone.
    void SetSteps(int i, int side, std::vector<double> mh) { store[i].side[side].mh = std::move(mh); }
    void SetPh(int i, std::int32_t mode, const void* data, std::size_t n) {
        areas[i].PH.Mode[0] = mode;
        areas[i].PH.Mode[1] = mode;
        // Copies raw bytes whose meaning depends on the mode; a shorter later call leaves the old
        // tail in place.
        std::memcpy(areas[i].PH.DATA.All, data, n);
    }
    void DropMaster(int i) { noMaster.push_back(i); }

    // Links the pointers; call after the last change.
    TTeskOFK_BLOCK* Block() {
        for (std::size_t i = 0; i < areas.size(); ++i) {
            TestArea& t = store[i];
            TTeskOFK_AREA& a = areas[i];
            std::memset(&t.mst, 0, sizeof t.mst);
            for (int s = 0; s < 2; ++s) {
                t.mst.DATA[s].nl = std::int32_t(t.side[s].kinds.size());
                t.mst.DATA[s].AWRTP = t.side[s].kinds.data();
                t.mst.DATA[s].Name = t.side[s].names.data();
                t.mst.DATA[s].mh = t.side[s].mh.data();
            }
            bool drop = false;
            for (int k : noMaster)
                drop = drop || k == int(i);
            // Only the master pointer is dropped; the rows stay linked.
            a.FK.MstBlk = drop ? nullptr : &t.mst;
            a.FK.nn = std::int32_t(t.fkSta.size());
            a.FK.sta = t.fkSta.data();
            a.FK.Shift = t.shift.data();
            a.FK.FK_L = t.fkL.data();
            a.FK.FK_R = t.fkR.data();
            a.SLP.nn = std::int32_t(t.slpSta.size());
            a.SLP.sta = t.slpSta.data();
            a.SLP.Slp_L = t.slpL.data();
            a.SLP.Slp_R = t.slpR.data();
            a.SFD.nn = std::int32_t(t.sfdSta.size());
            a.SFD.sta = t.sfdSta.data();
            a.SFD.Width = t.width.data();
            a.SFD.Height = t.height.data();
        }
        blk.nn = std::int32_t(areas.size());
        blk.AREA = areas.data();
        return &blk;
    }
    TTeskOFK_AREA* Area(int i) {
        // Relinks first, so the area is current even without a prior Block() call.
        Block();
        return &areas[i];
    }

    TTeskOFK_BLOCK blk;
    std::vector<TTeskOFK_AREA> areas;
    // Parallel to areas: the same index names the same area in both.
    std::deque<TestArea> store;
    std::vector<int> noMaster;
};

} // namespace kel::testing
