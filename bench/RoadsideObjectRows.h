#pragma once
// Roadside rows shared by the route build benchmarks: the three sign post
// types of the road master, an installed object every 100 m and a sign
// every 200 m along a road of two equal areas.
#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/RDMasterLists.h"
#include "viewer/scene3d/SignInfo.h"

namespace kel::bench {

// Single post, one arm, gantry.
inline void SetSignPosts(TRDMST& Mst) {
    TMstSignList& posts = Mst.SignList();
    posts.Clear();
    for (int t : {0, 1, 3}) {
        TRDSign& p = *posts.GetItem(posts.Add("post", true));
        p = TRDSign{};
        p.stype = t;
        p.Sr[0] = 0.2;
        p.Sr[1] = 0.15;
        p.sflg[0][0] = p.sflg[0][1] = 1;
        p.shw[0] = t == 1 ? 2 : 0;
    }
}

// 100 objects every 100 m (boards, crossed boards and boxes in turn) and
// 50 signs every 200 m (20 single posts, 20 with an arm, 10 gantries) on
// width edges Left and Right; both blocks hold the road's two areas.
inline void AddObjectsAndSigns(TSecchiBlock& Objects, TSignBlock& Signs, double Length, int Left, int Right) {
    for (int k = 0; k < 100; ++k) {
        const double sta = 50 + 100.0 * k;
        TSecchiInfo& rows = Objects.GetItems(sta < Length / 2 ? 0 : 1);
        TSecchiInfoRec& o = *rows.GetItem(rows.Add());
        o.Sta = sta;
        o.fkIdx = k % 2 ? Left : Right;
        o.Dist = k % 2 ? -1 : 1;
        o.Width = 1.2;
        o.Height = 0.8;
        o.HOffset = 1;
        o.HPosi = 1;
        o.ModelType = k % 3;
        o.Depth = 0.3;
        o.Count = 1;
    }
    for (int k = 0; k < 50; ++k) {
        const double sta = 100 + 200.0 * k;
        TSignInfo& rows = Signs.GetItems(sta < Length / 2 ? 0 : 1);
        TSignInfoRec& g = *rows.GetItem(rows.Add());
        g = TSignInfoRec{};
        g.chk = true;
        g.Sta = sta;
        g.Shicyu = k < 20 ? 0 : k < 40 ? 1 : 2;
        g.fkIdx[0] = Right;
        g.fkIdx[1] = Left;
        g.Dist[0] = 1;
        g.Dist[1] = -1;
        g.nn = 1;
        g.HOffset[0] = 5;
        g.Width[0][0] = g.Width[0][1] = 3;
        g.Height[0][0] = 1.5;
        g.Height[0][1] = 0.5;
    }
}

} // namespace kel::bench
