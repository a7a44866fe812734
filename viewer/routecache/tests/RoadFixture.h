/*
 * Builds small roads in memory, so that a test can have a road without reading files. The
 * constructor makes the alignment and the profile, AddArea appends one width area at a time, and
 * Syu, Jsf and Ofk hand out the blocks. Those blocks hold raw pointers into vectors owned by the
 * fixture, so the road must outlive whatever uses them, and Ofk has to be called again after a
 * further AddArea.
 */
#pragma once
// A road built in memory: a straight alignment, a graded profile and width
// blocks with areas of constant components, every array owned here.
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "engine/roaddata/AraData.h"

#include <memory>
#include <vector>

namespace kel::test {

// A side lists its components from the centre outwards, so the last one ends at the outer edge.
struct Comp {
    int kind;     // width kind code
    double width; // component width
    double slope; // cross-fall, percent (height change = signed width x slope / 100)
    double step;  // step height
};

class RoadFixture {
public:
    // A straight alignment from 0 to length, a profile of nPts points from
    // height h0 with grade g percent.
    RoadFixture(double length, double h0, double g, int nPts = 2) {
        ara.Setnn(2);
        TTeskSYU_DATA* d0 = ara.GetData(0);
        d0->sta = 0;
        d0->len = length;
        d0->curve = 1;
        d0->x2 = length;
        TTeskSYU_DATA* d1 = ara.GetData(1);
        d1->sta = length;
        d1->curve = 65535;
        d1->x1 = length;
        ara.Memory().ssta = 0;
        ara.Memory().esta = length;
        for (int i = 0; i < nPts; ++i) {
            TTeskJSF_DATA p{};
            // Length 500, h0 10, g 1 and three points give stations 0, 250 and 500 with heights
            // 10, 12.5 and 15. nPts must be at least 2, since nPts - 1 is the divisor.
            p.sta = length * i / (nPts - 1);
            p.hyoko = h0 + p.sta * g / 100.0;
            pts.push_back(p);
        }
        jsf.nn = nPts;
        // Taken after the last push_back, because a growing vector moves its elements.
        jsf.Data = pts.data();
        jsf.esta = length;
    }
    // A copy's blocks would still point into the arrays of the road it was copied from.
    RoadFixture(const RoadFixture&) = delete;

    TTeskSYU* Syu() { return &ara.Memory(); }
    TTeskJSF_BLOCK* Jsf() { return &jsf; }
    TTeskOFK_BLOCK* Ofk() {
        // Set at each call, since AddArea changes the count and may move the areas.
        ofk.nn = static_cast<std::int32_t>(areas.size());
        ofk.AREA = areas.data();
        return &ofk;
    }

    // An area from sta with rows width stations (constant values) and the
    // planned-height mode word and distances.
    TTeskOFK_AREA& AddArea(double sta, const std::vector<Comp>& left, const std::vector<Comp>& right,
                           int rows = 1, double rowStep = 1.0, int phMode = 0, double phdL = 0,
                           double phdR = 0, bool clFlg = false) {
        // On the heap, so that the pointers stored in the area stay good when the list of stores
        // grows.
        auto s = std::make_unique<Store>();
        const std::vector<Comp>* sides[2] = {&left, &right};
        for (int q = 0; q < 2; ++q) {
            const auto& c = *sides[q];
            for (const Comp& k : c) {
                s->kind[q].push_back(k.kind);
                s->dd[q].push_back(k.width);
                s->mh[q].push_back(k.step);
            }
            s->name[q].assign(c.size() * 20 + 1, '\0');
            s->mst.DATA[q].nl = static_cast<std::int32_t>(c.size());
            s->mst.DATA[q].AWRTP = s->kind[q].data();
            s->mst.DATA[q].Name = s->name[q].data();
            s->mst.DATA[q].dd = s->dd[q].data();
            s->mst.DATA[q].mh = s->mh[q].data();
        }
        for (int r = 0; r < rows; ++r) {
            // The width and slope arrays run row by row: with two components on a side, row 1
            // begins at index 2.
            s->sta.push_back(sta + r * rowStep);
            s->shift.push_back(0);
            s->flgS.push_back(0);
            for (const Comp& k : left) {
                s->flgL.push_back(0);
                s->fkL.push_back(k.width);
                s->slpL.push_back(k.slope);
            }
            for (const Comp& k : right) {
                s->flgR.push_back(0);
                s->fkR.push_back(k.width);
                s->slpR.push_back(k.slope);
            }
        }
        // One spare element keeps these arrays from being empty, so data() gives a real address
        // even for a side without components.
        s->flgL.push_back(0);
        s->flgR.push_back(0);
        s->fkL.push_back(0);
        s->fkR.push_back(0);
        s->slpL.push_back(0);
        s->slpR.push_back(0);
        TTeskOFK_AREA a{};
        a.sta = sta;
        a.FK.nn = rows;
        a.FK.MstBlk = &s->mst;
        a.FK.sta = s->sta.data();
        a.FK.Flg_S = s->flgS.data();
        a.FK.Shift = s->shift.data();
        a.FK.Flg_L = s->flgL.data();
        a.FK.Flg_R = s->flgR.data();
        a.FK.FK_L = s->fkL.data();
        a.FK.FK_R = s->fkR.data();
        a.PH.Mode[0] = phMode;
        a.PH.DATA.dd[0] = phdL;
        a.PH.DATA.dd[1] = phdR;
        a.PH.DATA.clFlg = clFlg ? 1 : 0;
        a.SLP.nn = rows;
        // Widths and slopes share the station and flag arrays; a change through one shows in the
        // other.
        a.SLP.sta = s->sta.data();
        a.SLP.Flg_L = s->flgL.data();
        a.SLP.Flg_R = s->flgR.data();
        a.SLP.Slp_L = s->slpL.data();
        a.SLP.Slp_R = s->slpR.data();
        stores.push_back(std::move(s));
        areas.push_back(a);
        // The reference holds only until the next AddArea, which may move the areas.
        return areas.back();
    }
    TTeskOFK_MST_BLOCK& Master(int area) { return stores.at(static_cast<size_t>(area))->mst; }
    // The width block points at this vector's storage, so values may be changed in place but the
    // size must stay. Side 0 is left, 1 is right.
    std::vector<double>& Steps(int area, int side) { return stores.at(static_cast<size_t>(area))->mh[side]; }

    TARAData ara;
    std::vector<TTeskJSF_DATA> pts;
    TTeskJSF_BLOCK jsf{};

private:
    struct Store {
        TTeskOFK_MST_BLOCK mst{};
        std::vector<std::int32_t> kind[2];
        std::vector<char> name[2];
        std::vector<double> dd[2], mh[2];
        std::vector<double> sta, shift, fkL, fkR, slpL, slpR;
        std::vector<std::int32_t> flgS, flgL, flgR;
    };
    std::vector<std::unique_ptr<Store>> stores;
    std::vector<TTeskOFK_AREA> areas;
    TTeskOFK_BLOCK ofk{};
};

} // namespace kel::test
