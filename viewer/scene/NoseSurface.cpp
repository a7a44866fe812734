/*
 * Builds the road surface around a ramp's noses as grids of cross-section rows, then turns
 * neighbouring rows into faces, edge lines and plan outlines. MakeRamp loads the colours, chooses
 * one of three builders for each usable nose and then runs the outline step. A builder picks
 * stations, places a point for each width entry it can resolve in a TXydz30List row, and hands the
 * rows to MakeRampFaces or AddRampAreas. Entries that cannot be placed leave empty cells, which
 * those two step over. The model's current attributes and face direction are shared state, so they
 * are set before the faces they apply to.
 */
#include "viewer/scene/NoseSurface.h"

#include "viewer/scene/SceneMath.h"

#include "alignment/Sorvan.h"
#include "core/base/DebugOutput.h"
#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/HeiData.h"
#include "platform/sys/KelError.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/scene3d/RDMST.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kel {

// ---- the grid ---------------------------------------------------------------

int TXydz30List::Add(double ASta) {
    // SetCount has to run before the writes below, because it is what grows both arrays to hold
    // the new row.
    SetCount(FCount + 1);
    FXydz[std::size_t(FCount - 1)] = TXYDZ30{};
    FSta[std::size_t(FCount - 1)] = ASta;
    return FCount - 1;
}

// Growth reserves 128 rows more than asked for: n = 5 on an empty list allocates 133. Lowering the
// count keeps the storage, so old rows remain behind FCount until the loop wipes them on reuse. A
// negative n counts as 0. Growing may move the storage, so a row reference taken before this call
// must not be used after it.
void TXydz30List::SetCount(int n) {
    n = std::max(n, 0);
    if (n > int(FXydz.size())) {
        FXydz.resize(std::size_t(n + 128));
        FSta.resize(std::size_t(n + 128));
    }
    // Rows coming into use start empty.
    for (int i = FCount; i < n; ++i) {
        FXydz[std::size_t(i)] = TXYDZ30{};
        FSta[std::size_t(i)] = 0;
    }
    FCount = n;
}

// Unlike SetCount(0), this also gives the memory back. The column layout in FFkList is left as it
// is.
void TXydz30List::Clear() {
    FCount = 0;
    FXydz.clear();
    FXydz.shrink_to_fit();
    FSta.clear();
    FSta.shrink_to_fit();
}

// Gives each width entry its first column. A ramp entry for which CalcRampMh returns true takes
// two columns, one for each height of its step. With three entries of which the middle one has a
// step, the first columns are 0, 1 and 3 and FFkCount is 4. If the columns exceed kRampColumns the
// list stays empty, and SetData then ignores its calls.
bool TXydz30List::InitFkList(const TCNoseData& Nose) {
    FFkList.clear();
    FFkCount = 0;
    const int n = std::clamp(Nose.DAT.NoseNN, 0, kNoseMaxLines);
    std::vector<int> cols;
    int col = 0;
    for (int i = 0; i < n; ++i) {
        cols.push_back(col);
        const TNoseFkRec& e = Nose.DAT.NoseFK[i];
        double mh[2];
        col += e.Kind == 1 && Nose.CalcRampMh(e.Index, mh) ? 2 : 1;
    }
    if (col > kRampColumns)
        return false;
    FFkList = std::move(cols);
    FFkCount = col;
    return true;
}

// The layout of one column per entry, where column and entry index are the same. Callers must pass
// SetData two equal heights under this layout, since there is no second column to take a step.
bool TXydz30List::InitFkListPlain(int EntryCount) {
    FFkList.clear();
    FFkCount = 0;
    if (EntryCount > kRampColumns)
        return false;
    for (int i = 0; i < EntryCount; ++i)
        FFkList.push_back(i);
    FFkCount = std::max(EntryCount, 0);
    return true;
}

// Writes into the last row, so Add must come first; without a row, or with an unknown entry,
// nothing happens. Heights differing by more than 1e-6 also fill the next column with the same
// plan position and h2. That column has to belong to the same entry, or it would overwrite the
// neighbour's point.
void TXydz30List::SetData(const TXYDZ& AData, int idx, double h1, double h2) {
    if (FCount <= 0 || idx < 0 || idx >= int(FFkList.size()))
        return;
    const int col = FFkList[std::size_t(idx)];
    TXYDZ30& row = last();
    if (col < 0 || col >= kRampColumns)
        return;
    TXYDZ& p = row[std::size_t(col)];
    p = AData;
    p.zz1 = h1;
    p.NoseIdx = idx;
    p.nMh = 0;
    if (std::fabs(h2 - h1) > 1e-6 && col + 1 < kRampColumns) {
        TXYDZ& q = row[std::size_t(col + 1)];
        q = AData;
        q.zz1 = h2;
        q.NoseIdx = idx;
        // The sign records the direction of the step: 10.00 to 10.15 gives 1, 10.15 to 10.00 gives
        // -1. MakeRampFaces reads it to choose the colour of the step's face.
        q.nMh = h1 < h2 ? 1 : -1;
    }
}

// Stands in for a stepped entry that has no point of its own. It searches the last row leftwards
// from the entry's first column, copies the nearest set cell and adds both step heights to that
// cell's height. A neighbour at 10.00 with steps 0 and 0.15 gives h1 = 10.00 and h2 = 10.15. With
// no set cell to the left, the result has nn 0, which callers treat as no point.
TXYDZ TXydz30List::MakeDmyMh(int idx, const double mhz[2], double& h1, double& h2) const {
    TXYDZ r;
    h1 = h2 = 0;
    if (FCount <= 0 || idx < 0 || idx >= int(FFkList.size()))
        return r;
    const TXYDZ30& row = FXydz[std::size_t(FCount - 1)];
    for (int c = std::min(FFkList[std::size_t(idx)], kRampColumns) - 1; c >= 0; --c) {
        if (row[std::size_t(c)].nn != 0) {
            r = row[std::size_t(c)];
            h1 = r.zz1 + mhz[0];
            h2 = r.zz1 + mhz[1];
            return r;
        }
    }
    return r;
}

// Writes one line per row: the station, then nn and the entry index of each column in use. The
// same text is returned, with a line break after each row.
std::string TXydz30List::Disp() const {
    std::string all;
    for (int r = 0; r < FCount; ++r) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", FSta[std::size_t(r)]);
        std::string line = ";" + std::string(buf);
        for (int c = 0; c < std::min(FFkCount, kRampColumns); ++c) {
            const TXYDZ& p = FXydz[std::size_t(r)][std::size_t(c)];
            std::snprintf(buf, sizeof buf, ",%d(%d)", p.nn, p.NoseIdx);
            line += buf;
        }
        line += ";";
        DebugOutput(line);
        all += line + "\n";
    }
    return all;
}

// ---- colours, ranges and projections -----------------------------------------

namespace {

// An index outside the list, or missing line data, gives null instead of reaching GetBlocks.
TTeskHEI_BLOCK* LineBlock(THeiData* D, int e) {
    return D && e >= 0 && e < D->BlockCount() ? D->GetBlocks(e) : nullptr;
}

// X is zeroed first, so a call without an axis leaves no values of an earlier point behind. A null
// Blk is passed on; callers use that form to get the axis's own point and direction.
bool PointOn(TTeskSYU* Syu, TTeskHEI_BLOCK* Blk, double Sta, TTeskXYD& X) {
    X = TTeskXYD{};
    return Syu && orvSyuXYD1(Syu, Blk, Sta, &X) == 0;
}

// Offset of (X, Y) from the centre point and direction of Xyd.
double OffsetFrom(const TTeskXYD& C, double X, double Y) {
    double u = 0, v = 0;
    scenemath::PlanToLocal(C.xc, C.yc, C.sc, X, Y, u, v);
    return v;
}

// The ends themselves count as outside, with a margin of 1e-6. For a range of 100 to 120, station
// 110 is inside while 100 and 120 are not, so the rows bordering an excluded stretch are kept. The
// range may be given in either order.
bool StrictlyInside(const TNoseRange& r, double s) {
    const double a = std::min(r[0], r[1]), b = std::max(r[0], r[1]);
    return s > a + 1e-6 && s < b - 1e-6;
}

// The nn of a cell tells its state: 0 is empty, 1 is an ordinary point, and 3 is a point that also
// carries the nose tip in xx2, yy2 and zz2.
TXYDZ GridPoint(double x, double y, int nn = 1) {
    TXYDZ p;
    p.nn = nn;
    p.xx1 = x;
    p.yy1 = y;
    return p;
}

// Candidate rows: the main line's stations of the nose's area within the
// range and outside the excluded one.
std::vector<double> CandidateStations(TRDRouteData& Route, int NoseIdx, const TCNoseData& N,
                                      const TNoseRange& Range, const TNoseRange* Excluded,
                                      const TRampBuildContext& Ctx) {
    // The result keeps the order of the station list, which the face and outline steps rely on
    // when they join successive rows. A missing main line or station list gives no rows, not an
    // error.
    std::vector<double> out;
    TRDRouteData* main = Route.GetNoseCL(NoseIdx);
    if (!main || !Ctx.StaList)
        return out;
    TStaList* L = Ctx.StaList(*main, N.AreaIdx);
    if (!L)
        return out;
    for (int i = 0; i < L->Count(); ++i) {
        const double s = L->Items(i);
        if (!StaInRange(Range, s))
            continue;
        if (Excluded && StrictlyInside(*Excluded, s))
            continue;
        out.push_back(s);
    }
    return out;
}

const char* const kTooManyColumns = "ノーズの幅員構成が多すぎます";

} // namespace

bool RampNoseUsable(const TRDRouteData& Route, int i) {
    return Route.GetValidNose(i) && Route.GetCNoseData(i).OkFlg;
}

// An index outside the colour list falls back to set 0. Set 0 is also returned when the list is
// empty, so the caller still has to check the count before fetching it.
int RampColorSet(const TRDMST* Mst, std::int32_t Idx) {
    if (!Mst)
        return 0;
    return Idx >= 0 && Idx < Mst->ColorList().Count() ? Idx : 0;
}

// Returns a slot in the table that SetRampColors fills: ramp entries use the first block of 30,
// main-line entries the block at 30 for nose 0 or at 60 for nose 1. An entry out of range gets 7.
int RampColorIndex(const TCNoseData& Nose, int Entry, int NoseIdx) {
    const int n = std::clamp(Nose.DAT.NoseNN, 0, kNoseMaxLines);
    if (Entry < 0 || Entry >= n)
        return 7;
    const TNoseFkRec& e = Nose.DAT.NoseFK[Entry];
    if (e.Kind != 1)
        return 30 + 30 * NoseIdx + TRDRouteData::FkKindToIdx(e.Awrtp);
    const bool f = (Nose.SgnDC() < 0) != (Nose.SgnLC() == Nose.SgnLR());
    // On this side a ramp entry takes the kind of the entry one index lower. FkIdx 3 looks for
    // FkIdx 2 on the same side, while FkIdx 0 looks for FkIdx 0 on the opposite side. If there is
    // no such entry, its own kind is used below.
    if ((e.Side == 1) == !f) {
        const int want = std::max(e.FkIdx - 1, 0);
        const bool wantSide = f == (e.FkIdx - 1 < 0);
        for (int j = 0; j < n; ++j) {
            const TNoseFkRec& o = Nose.DAT.NoseFK[j];
            if (o.Kind == 1 && (o.Side == 1) == wantSide && o.FkIdx == want)
                return TRDRouteData::FkKindToIdx(o.Awrtp);
        }
    }
    return TRDRouteData::FkKindToIdx(e.Awrtp);
}

// Fills three blocks of 30 base colours: the ramp's own set first, then the sets of the main lines
// at nose 0 and nose 1. It must run before the faces are coloured by RampColorIndex. A block
// without a main line of its own uses set 0, and without any colour list the slots become 0.
void SetRampColors(TKel3DModel& Model, TRDRouteData& Route, const TRDMST* Mst) {
    int sets[3] = {RampColorSet(Mst, Route.FColorIdx), 0, 0};
    for (int i = 0; i < 2; ++i) {
        if (!RampNoseUsable(Route, i))
            break;
        if (TRDRouteData* m = Route.GetNoseCL(i))
            sets[i + 1] = RampColorSet(Mst, m->FColorIdx);
    }
    for (int s = 0; s < 3; ++s) {
        const TRDCrolor* c =
            Mst && Mst->ColorList().Count() > 0 ? Mst->ColorList().GetItem(sets[s]) : nullptr;
        for (int k = 0; k < 30; ++k)
            Model.SetBaseTColor(30 * s + k, c ? std::uint32_t(c->Color[std::size_t(k)]) : 0u);
    }
}

// Carries a ramp station over to the main line by taking the point on the given ramp line and
// dropping a perpendicular from it to the main axis within the nose's main-line range. On failure
// MainSta is left unchanged.
bool ProjectRampStation(const TCNoseData& Nose, double Station, int Line, double& MainSta) {
    if (!StaInRange(Nose.DAT.dNoseStaR, Station))
        return false;
    TTeskXYD p;
    if (!PointOn(Nose.SyuR, LineBlock(Nose.HeiR.get(), Line), Station, p))
        return false;
    TTeskXYD f{};
    if (!SyuPerpXYD(Nose.SyuC, nullptr, Nose.DAT.dNoseStaC, p.xx, p.yy, f))
        return false;
    MainSta = f.sta;
    return true;
}

// The sorted main-line range of the nose. In mode 2 it is cut back at the begin point to where
// each ramp line has already been reached. With a range of 100 to 140, the begin point at the
// upper end and lines projecting to 138 and 136, the result is 100 to 136. MakeRampRowsTp fills
// the piece cut off here.
TNoseRange RampNoseRange(const TCNoseData& Nose) {
    TNoseRange r = SortRange(Nose.DAT.dNoseSta[0], Nose.DAT.dNoseSta[1]);
    if (Nose.HeiData.Mode != 2)
        return r;
    for (int e = std::max(Nose.DAT.HeiIdxR[0], 0); e <= Nose.DAT.HeiIdxR[1]; ++e) {
        TTeskHEI_BLOCK* b = LineBlock(Nose.HeiR.get(), e);
        if (!b || b->NN <= 0)
            continue;
        double p = 0;
        if (!ProjectRampStation(Nose, Nose.NoseOUT.dBpStaR, e, p))
            continue;
        if (Nose.NoseOUT.dNpStaC <= Nose.NoseOUT.dBpStaC)
            r[1] = std::min(r[1], p);
        else
            r[0] = std::max(r[0], p);
    }
    return r;
}

// ---- faces and outlines --------------------------------------------------------

void MakeRampFaces(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TXydz30List& Rows,
                   bool NoTipFace) {
    const TCNoseData& N = Route.GetCNoseData(NoseIdx);
    const int C = std::min(Rows.FkCount(), kRampColumns);
    const int R = Rows.Count();
    const int nEntries = std::clamp(N.DAT.NoseNN, 0, kNoseMaxLines);
    auto pt = [](const TXYDZ& p) { return M3DPoint(p.xx1, p.yy1, p.zz1); };
    auto tip = [](const TXYDZ& p) { return M3DPoint(p.xx2, p.yy2, p.zz2); };
    // Works column by column, joining each column to a partner on its left. An empty cell in
    // either row breaks the edge line, and a new polyline starts at the next pair of rows that has
    // both points.
    for (int i = 1; i < C; ++i) {
        bool used = false;
        bool lineOpen = false;
        TPolyHandle line{};
        for (int r = 1; r < R; ++r) {
            const TXYDZ30& a = Rows.GetItems(r - 1);
            const TXYDZ30& b = Rows.GetItems(r);
            const TXYDZ& ai = a[std::size_t(i)];
            const TXYDZ& bi = b[std::size_t(i)];
            if (ai.nn == 0 || bi.nn == 0) {
                lineOpen = false;
                continue;
            }
            // The partner is the nearest column to the left that is set in both rows. Column 0 is
            // the fallback and may be empty, which is why its cells are tested again before use.
            int k = 0;
            for (int c = i - 1; c >= 1; --c)
                if (a[std::size_t(c)].nn != 0 && b[std::size_t(c)].nn != 0) {
                    k = c;
                    break;
                }
            // A column between partner and i that is set in just one of the two rows becomes an
            // extra corner. If columns 1 and 3 are set in both rows and column 2 only in the later
            // one, then k = 1 and h = 2, and the area is split into three triangles meeting at the
            // point of column 2. A plain quad would leave a gap against that point.
            int h = -1;
            bool hInRowR = false;
            for (int c = k + 1; c < i; ++c) {
                const bool inA = a[std::size_t(c)].nn != 0, inB = b[std::size_t(c)].nn != 0;
                if (inA != inB) {
                    h = c;
                    hInRowR = inB;
                    break;
                }
            }
            int entry = bi.NoseIdx;
            // At a rising step the second column still carries the index of its own entry, so the
            // face up to it is coloured as the next entry. A step of entry 2 from 10.00 to 10.15
            // takes the colour of entry 3.
            if (bi.nMh > 0 && entry + 1 < nEntries)
                ++entry;
            const int color = RampColorIndex(N, entry, NoseIdx);
            // The attributes are written once per column, at its first usable pair of rows, and
            // stay in force for the column's later faces. Ramp entries belong to the ramp's first
            // area at nose 0 and its last area at nose 1; other entries belong to the main line's
            // area.
            if (!used) {
                used = true;
                TModelAttr_Rec* at = Model.CurAttr();
                at->Ofk = entry;
                const bool ramp = entry >= 0 && entry < nEntries && N.DAT.NoseFK[entry].Kind == 1;
                at->Area = ramp ? (NoseIdx == 0 ? 0 : Route.AreaCount() - 1) : N.AreaIdx;
            }
            const TXYDZ& ak = a[std::size_t(k)];
            const TXYDZ& bk = b[std::size_t(k)];
            // Without a partner column set in both rows (column 0 empty) the
            // faces that would reach the empty points are left out.
            const bool partner = ak.nn != 0 && bk.nn != 0;
            if (h < 0) {
                if (partner)
                    Model.AddFace({pt(ak), pt(bk), pt(bi), pt(ai)}, color, -1);
            } else if (hInRowR) {
                const TXYDZ& bh = b[std::size_t(h)];
                if (partner) {
                    Model.AddFace({pt(ak), pt(bk), pt(bh)}, color, -1);
                    Model.AddFace({pt(ai), pt(ak), pt(bh)}, color, -1);
                }
                Model.AddFace({pt(bi), pt(ai), pt(bh)}, color, -1);
            } else {
                const TXYDZ& ah = a[std::size_t(h)];
                if (partner) {
                    Model.AddFace({pt(ak), pt(bk), pt(ah)}, color, -1);
                    Model.AddFace({pt(bk), pt(bi), pt(ah)}, color, -1);
                }
                Model.AddFace({pt(bi), pt(ai), pt(ah)}, color, -1);
            }
            if (!lineOpen) {
                line = Model.AddPolyline(color, 0, 1);
                Model.AddPolyPoint(line, pt(ai));
                lineOpen = true;
            }
            Model.AddPolyPoint(line, pt(bi));
            // Closes the surface to the nose tip with one more triangle. Which row holds the tip
            // decides the order of the corners, so that the triangle turns the same way as the
            // faces beside it.
            if (!NoTipFace && partner) {
                if (ai.nn == 3)
                    Model.AddFace({pt(ai), tip(ai), pt(ak)}, color, -1);
                else if (bi.nn == 3)
                    Model.AddFace({pt(bk), tip(bi), pt(bi)}, color, -1);
            }
        }
    }
}

// Builds closed outlines by putting left edges at the front of the polyline and right edges at its
// end, so the points run round the surface without sorting. Outlines are interrupted along bridges
// and tunnels. With rows 0 to 5 and rows 2 to 4 inside a structure, one outline covers rows 0 to 2
// and another rows 4 to 5.
void AddRampAreas(TRDRouteData& Route, int NoseIdx, const TXydz30List& Rows, bool NoTip,
                  TPolylineList& Areas) {
    const TCNoseData& N = Route.GetCNoseData(NoseIdx);
    const int C = std::min(Rows.FkCount(), kRampColumns);
    const int R = Rows.Count();
    if (R == 0)
        return;
    TStaRange structures;
    if (TRDRouteData* main = Route.GetNoseCL(NoseIdx))
        if (Route.Services() && Route.Services()->Structures)
            Route.Services()->Structures->BridgeTunnelRanges(*main, structures);

    struct TRowEnds {
        TPointX left, right, tip;
        bool hasTip = false;
        bool valid = true;
    };
    auto endsOf = [&](int r) {
        const TXYDZ30& row = Rows.GetItems(r);
        int l = 0, rt = 0;
        for (int c = 1; c < C; ++c)
            if (row[std::size_t(c)].nn != 0) {
                l = c;
                break;
            }
        for (int c = C - 1; c >= 1; --c)
            if (row[std::size_t(c)].nn != 0) {
                rt = c;
                break;
            }
        TRowEnds e;
        // A row with no point at all (not even in column 0) has no edges:
        // its all-zero cells are no place on the ground.
        if (l == 0 && row[0].nn == 0) {
            e.valid = false;
            return e;
        }
        const TXYDZ& pl = row[std::size_t(l)];
        const TXYDZ& pr = row[std::size_t(rt)];
        e.left = {pl.xx1, pl.yy1, pl.zz1};
        e.right = {pr.xx1, pr.yy1, pr.zz1};
        // The tip is looked for in the first and last row alone, since there it lies on the
        // outline's end edge; in a middle row it would cut into the outline.
        if (!NoTip && (r == 0 || r == R - 1)) {
            for (int c = 0; c < C; ++c)
                if (row[std::size_t(c)].nn == 3) {
                    const TXYDZ& t = row[std::size_t(c)];
                    e.tip = {t.xx2, t.yy2, t.zz2};
                    e.hasTip = true;
                    break;
                }
        }
        return e;
    };
    const int first = Areas.Count();
    TMakePolyline* cur = nullptr;
    bool ended = true;
    bool prevInside = false;
    int prev = -1; // the last row with edges
    for (int r = 0; r < R; ++r) {
        const TRowEnds e = endsOf(r);
        if (!e.valid)
            continue;
        const bool inside = structures.IndexOfRange(Rows.GetSta(r)) >= 0;
        // Two successive rows inside a structure end the current outline. A single row inside does
        // not, so the outline reaches up to the first row of the structure.
        if (prev >= 0 && inside && prevInside) {
            ended = true;
            prevInside = inside;
            prev = r;
            continue;
        }
        prevInside = inside;
        if (ended) {
            cur = new TMakePolyline;
            // The list takes this very object, so the points inserted through cur afterwards
            // appear in Areas.
            Areas.Add_NoCopy(cur);
            ended = false;
            // After an interruption the new outline starts with both ends of the previous row,
            // otherwise the strip between that row and this one would be lost.
            if (prev >= 0) {
                const TRowEnds p = endsOf(prev);
                cur->InsPoint(cur->Count(), p.left);
                if (p.hasTip)
                    cur->InsPoint(cur->Count(), p.tip);
                cur->InsPoint(cur->Count(), p.right);
            }
        }
        prev = r;
        cur->InsPoint(0, e.left);
        if (e.hasTip)
            cur->InsPoint(0, e.tip);
        cur->InsPoint(cur->Count(), e.right);
    }
    // Only the outlines added by this call are turned round; those already in Areas keep their
    // direction.
    if (N.DAT.lrFlgC == 0)
        for (int i = first; i < Areas.Count(); ++i)
            Areas[i].Reverse();
}

// ---- grid builders --------------------------------------------------------------

namespace {

// Hiki and Area place their points alike and leave out the stations inside StaNC. Area has one
// column per entry and zero heights unless asked for. Ore leaves out the stations inside StaOC,
// can bend its rows at the line SyuO and has no tip point.
enum class TGridKind { Hiki, Ore, Area };

// Fills the grid of one nose by the rules of the nose kind; false when the
// nose needs more columns than a row holds. Rows stays empty when the
// nose's first and last edge lines are not there.
bool BuildNoseGrid(TRDRouteData& Route, int NoseIdx, TGridKind Kind, const TRampBuildContext& Ctx,
                   TXydz30List& Rows, bool AreaHeights = false) {
    TCNoseData& N = Route.GetCNoseData(NoseIdx);
    const int nn = std::clamp(N.DAT.NoseNN, 0, kNoseMaxLines);
    if (nn == 0 || !LineBlock(N.HeiC.get(), N.DAT.NoseFK[0].Index) ||
        !LineBlock(N.HeiR.get(), N.DAT.NoseFK[nn - 1].Index))
        return true;
    const bool ok = Kind == TGridKind::Area ? Rows.InitFkListPlain(nn) : Rows.InitFkList(N);
    if (!ok)
        return false;
    const TNoseRange range = RampNoseRange(N);
    const TNoseRange& excluded = Kind == TGridKind::Ore ? N.DAT.StaOC : N.DAT.StaNC;
    const bool heights = Kind != TGridKind::Area || AreaHeights;
    for (double s : CandidateStations(Route, NoseIdx, N, range, &excluded, Ctx)) {
        TTeskXYD c;
        // A station without a point on the main axis is skipped before Add, so it leaves no empty
        // row that would interrupt the edge lines.
        if (!PointOn(N.SyuC, nullptr, s, c))
            continue;
        // The direction at right angles to the main line, along which the row is cut.
        const double cross = c.ss + M_PI / 2;
        Rows.Add(s);
        bool tipDone = false;
        const bool atNp = SameSta6(s, N.NpStaC());
        for (int n = 0; n < nn; ++n) {
            const TNoseFkRec& e = N.DAT.NoseFK[n];
            TXYDZ p;
            double h1 = 0, h2 = 0;
            if (e.Kind == 0) {
                TTeskXYD q;
                // A main-line entry counts only within its own station range, so a line that ends
                // inside the nose leaves empty cells from there on.
                if (PointOn(N.SyuC, LineBlock(N.HeiC.get(), e.Index), s, q) && e.Index >= 0 &&
                    e.Index < kNoseMaxLines && StaInRange(N.DAT.HeiStaC[e.Index], s)) {
                    p = GridPoint(q.xx, q.yy);
                    if (heights) {
                        if (Kind == TGridKind::Ore)
                            N.Calch(s, q.dd, h1);
                        else
                            N.CalcH_CL(s, q.dd, h1);
                        h2 = h1;
                    }
                }
            } else if (e.Kind == 1 && atNp) {
                // At the tip station, ramp points come straight from the ramp at its matching
                // station NpStaR instead of from a cut across it.
                TTeskXYD q, rc;
                if (PointOn(N.SyuR, LineBlock(N.HeiR.get(), e.Index), N.NpStaR(), q)) {
                    p = GridPoint(q.xx, q.yy);
                    if (heights && PointOn(N.SyuR, nullptr, N.NpStaR(), rc)) {
                        const double dd = Kind == TGridKind::Ore ? q.dd : OffsetFrom(rc, q.xx, q.yy);
                        double hh[2] = {0, 0};
                        // The height call returns 0 on success; otherwise both heights stay 0.
                        if (!OfkHeightAtOffset(N.SyuR, N.JsfR, N.OfkR(), N.NpStaR(), dd, hh)) {
                            h1 = hh[0];
                            h2 = hh[1];
                        }
                    }
                    // Just the first ramp point found in this row carries the tip, so the closing
                    // triangle is not made several times.
                    if (Kind != TGridKind::Ore && !tipDone) {
                        tipDone = true;
                        p.nn = 3;
                        p.xx2 = N.DAT.NpX;
                        p.yy2 = N.DAT.NpY;
                        if (heights)
                            N.CalcH_CL(N.NpStaC(), N.NpDistC(), p.zz2);
                    }
                }
            } else if (e.Kind == 1) {
                const int li = e.Index;
                const bool inIdx = li >= 0 && li < kNoseMaxLines;
                double mh[2] = {0, 0};
                N.CalcRampMh(li, mh);
                TTeskXYD q;
                bool found = false;
                // Within dNoseStaC the ramp's own lines are used. Beyond it the lines of HeiT take
                // over, which are stationed along the main line.
                const bool inNose = StaInRange(N.DAT.dNoseStaC, s);
                if (Kind == TGridKind::Ore) {
                    if (!inNose) {
                        found = inIdx && N.DAT.HeiFlgT[li] && StaInRange(N.DAT.HeiStaT[li], s) &&
                                PointOn(N.SyuC, LineBlock(N.HeiT.get(), li), s, q);
                        if (found && heights) {
                            N.Calch(s, OffsetFrom(c, q.xx, q.yy), mh[0], mh[1], h1, h2);
                        }
                    } else if (inIdx) {
                        TTeskXYD o{};
                        // If the cut does not meet SyuO, it goes straight on to the ramp line. If
                        // it does, the row bends there: a perpendicular from the crossing point
                        // gives the ramp station, and the point is taken on the ramp line at that
                        // station. Heights are then worked out at the point's own foot on the main
                        // line, because its station is no longer s.
                        if (!SyuLineCrossXYD(&N.DAT.SyuO, nullptr, N.DAT.OreSta, c.xc, c.yc, cross, 0, o)) {
                            found = SyuLineCrossXYD(N.SyuR, LineBlock(N.HeiR.get(), li), N.DAT.HeiStaR[li],
                                                    c.xc, c.yc, cross, 0, q);
                            if (found && heights)
                                N.Calch(s, OffsetFrom(c, q.xx, q.yy), mh[0], mh[1], h1, h2);
                        } else {
                            TTeskXYD f{}, fc{};
                            found = SyuPerpXYD(N.SyuR, nullptr, N.DAT.HeiStaR[li], o.xx, o.yy, f) &&
                                    PointOn(N.SyuR, LineBlock(N.HeiR.get(), li), f.sta, q);
                            if (found && heights) {
                                if (SyuPerpXYD(N.SyuC, nullptr, N.DAT.dNoseSta, q.xx, q.yy, fc))
                                    N.Calch(fc.sta, fc.dx, mh[0], mh[1], h1, h2);
                            }
                        }
                    }
                } else {
                    // The last entry at this station takes the ramp's point directly, so the outer
                    // edge does not depend on finding a crossing right at the end.
                    const bool lastAtNp = n == nn - 1 && SameSta6(s, N.DAT.NpXydC[1].sta);
                    if (inNose && lastAtNp) {
                        found = PointOn(N.SyuR, LineBlock(N.HeiR.get(), li), N.NpStaR(), q);
                    } else {
                        if (inNose && inIdx)
                            found = SyuLineCrossXYD(N.SyuR, LineBlock(N.HeiR.get(), li), N.DAT.HeiStaR[li],
                                                    c.xc, c.yc, cross, 0, q);
                        // Tried when the ramp line gave no crossing as well as beyond the nose, so
                        // the edge continues as long as a HeiT line is flagged for it.
                        if (!found && inIdx && N.DAT.HeiFlgT[li])
                            found = SyuLineCrossXYD(N.SyuC, LineBlock(N.HeiT.get(), li), N.DAT.HeiStaT[li],
                                                    c.xc, c.yc, cross, 0, q);
                    }
                    if (found && heights) {
                        double h = 0;
                        N.CalcH_CL(s, OffsetFrom(c, q.xx, q.yy), h);
                        h1 = h + mh[0];
                        h2 = h + mh[1];
                    }
                }
                if (found) {
                    p = GridPoint(q.xx, q.yy);
                } else if (std::fabs(mh[1] - mh[0]) > 1e-6) {
                    p = Rows.MakeDmyMh(n, mh, h1, h2);
                }
            } else if (Kind == TGridKind::Ore) {
                // The remaining kinds mark the bend itself and get a point only in an Ore grid,
                // and only where the cut meets SyuO.
                TTeskXYD o{};
                if (SyuLineCrossXYD(&N.DAT.SyuO, nullptr, N.DAT.OreSta, c.xc, c.yc, cross, 0, o)) {
                    p = GridPoint(o.xx, o.yy);
                    N.Calch(s, OffsetFrom(c, o.xx, o.yy), h1);
                    h2 = h1;
                }
            }
            // An area row has one column an entry: its first height only.
            if (p.nn != 0)
                Rows.SetData(p, n, h1, heights && Kind != TGridKind::Area ? h2 : h1);
        }
    }
    return true;
}

// Returns false before anything is added to the model when the columns do not fit. The mode 2 tail
// comes after the nose's own faces, because it changes the attribute mode they are stored under.
bool RunGrid(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx,
             TGridKind Kind) {
    TXydz30List rows;
    if (!BuildNoseGrid(Route, NoseIdx, Kind, Ctx, rows))
        return false;
    const TCNoseData& N = Route.GetCNoseData(NoseIdx);
    Model.SetReverseFace(N.FNpDistC() > 0);
    MakeRampFaces(Model, Route, NoseIdx, rows, Kind == TGridKind::Ore);
    rows.Clear();
    if (N.HeiData.Mode == 2)
        MakeRampRowsTp(Model, Route, NoseIdx, Ctx, true);
    return true;
}

} // namespace

bool MakeRampRowsHiki(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx) {
    return RunGrid(Model, Route, NoseIdx, Ctx, TGridKind::Hiki);
}

bool MakeRampRowsOre(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx) {
    return RunGrid(Model, Route, NoseIdx, Ctx, TGridKind::Ore);
}

// The grid is built even when no outline is wanted, since building it is what tells whether the
// entries fit. The first set of outlines has zero heights; the second is built again from the
// start with heights.
bool MakeRampAreaRows(TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx) {
    TXydz30List rows;
    if (!BuildNoseGrid(Route, NoseIdx, TGridKind::Area, Ctx, rows))
        return false;
    if (Ctx.RomenAreas)
        AddRampAreas(Route, NoseIdx, rows, false, *Ctx.RomenAreas);
    // The same outlines with the surface's heights, which the ground is
    // closed up to where nothing else meets it.
    if (Ctx.PavedOutlines) {
        TXydz30List high;
        if (BuildNoseGrid(Route, NoseIdx, TGridKind::Area, Ctx, high, true))
            AddRampAreas(Route, NoseIdx, high, false, *Ctx.PavedOutlines);
    }
    return true;
}

// Builds two separate surfaces: entries 0 to nc - 1 at the main line's stations, and entries nc to
// nn - 1 at the ramp's. The column count is checked once at the top, so the results of
// InitFkListPlain below need no test.
bool MakeRampRows(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx) {
    TCNoseData& N = Route.GetCNoseData(NoseIdx);
    const int nn = std::clamp(N.DAT.NoseNN, 0, kNoseMaxLines);
    const int nc = std::clamp(N.DAT.NoseNC, 0, nn);
    if (nn > kRampColumns)
        return false;
    // Main-line grid.
    {
        TXydz30List rows;
        rows.InitFkListPlain(nc);
        const int mainEdge = N.HeiData.Mode == 3 ? N.DAT.IndexCX : N.DAT.IndexC;
        for (double s : CandidateStations(Route, NoseIdx, N, N.DAT.dNoseSta, nullptr, Ctx)) {
            rows.Add(s);
            for (int j = 0; j < nc; ++j) {
                const int e = N.DAT.NoseFK[j].Index;
                TTeskXYD q;
                if (!PointOn(N.SyuC, LineBlock(N.HeiC.get(), e), s, q))
                    continue;
                // The edge line facing the ramp is exempt from the range check, so this surface
                // keeps its border along the whole nose.
                if (e != mainEdge && !(e >= 0 && e < kNoseMaxLines && StaInRange(N.DAT.HeiStaC[e], s)))
                    continue;
                double h = 0;
                N.Calch(s, q.dd, h);
                rows.SetData(GridPoint(q.xx, q.yy), j, h, h);
            }
        }
        Model.SetReverseFace(N.FNpDistC() > 0);
        MakeRampFaces(Model, Route, NoseIdx, rows, false);
    }
    // Ramp grid at the ramp's own stations.
    {
        TXydz30List rows;
        rows.InitFkListPlain(nn);
        TStaList* L = Ctx.StaList ? Ctx.StaList(Route, 0) : nullptr;
        // A cut at right angles to the ramp can meet the main line somewhat outside the nose, so
        // the search reaches 20 further at both ends: 100 to 140 becomes 80 to 160.
        const TNoseRange wide = {{std::min(N.DAT.dNoseSta[0], N.DAT.dNoseSta[1]) - 20,
                                  std::max(N.DAT.dNoseSta[0], N.DAT.dNoseSta[1]) + 20}};
        TTeskHEI_BLOCK* mainEdge =
            LineBlock(N.HeiC.get(), N.HeiData.Mode == 3 ? N.DAT.IndexCX : N.DAT.IndexC);
        for (int i = 0; L && i < L->Count(); ++i) {
            const double s = L->Items(i);
            if (!StaInRange(N.DAT.dNoseStaR, s))
                continue;
            TTeskXYD rc;
            if (!PointOn(N.SyuR, nullptr, s, rc))
                continue;
            rows.Add(s);
            for (int j = nc; j < nn; ++j) {
                const int e = N.DAT.NoseFK[j].Index;
                TTeskXYD q;
                bool found = false;
                // Where the ramp line does not exist at this station, the point falls on the main
                // line's edge instead, which closes the ramp surface up to that edge.
                if (e >= 0 && e < kNoseMaxLines && StaInRange(N.DAT.HeiStaR[e], s))
                    found = PointOn(N.SyuR, LineBlock(N.HeiR.get(), e), s, q);
                else
                    found = SyuLineCrossXYD(N.SyuC, mainEdge, wide, rc.xc, rc.yc, rc.ss + M_PI / 2, 0, q);
                if (!found)
                    continue;
                double hh[2] = {0, 0};
                OfkHeightAtOffset(N.SyuR, N.JsfR, N.OfkR(), s, OffsetFrom(rc, q.xx, q.yy), hh);
                const TXYDZ p = GridPoint(q.xx, q.yy);
                rows.SetData(p, j, hh[0], hh[0]);
                // Columns 1 to nc - 1 stay empty in this grid, so MakeRampFaces falls back to
                // column 0 as the partner of column nc. The copy gives it a point at the same
                // place.
                if (j == nc)
                    rows.last()[0] = rows.last()[std::size_t(j)];
            }
        }
        // The side is judged from the ramp here, so both the distance and the sign of the test
        // differ from the main-line grid.
        Model.SetReverseFace(N.FNpDistR() < 0);
        MakeRampFaces(Model, Route, NoseIdx, rows, false);
    }
    if (N.HeiData.Mode == 2)
        MakeRampRowsTp(Model, Route, NoseIdx, Ctx, false);
    return true;
}

// Builds the tail between the begin point and TEP, with both main-line and ramp edges stationed
// along the main axis. With Extend it also adds a strip over the gap to the nose grid.
void MakeRampRowsTp(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx,
                    bool Extend) {
    TCNoseData& N = Route.GetCNoseData(NoseIdx);
    const int nn = std::clamp(N.DAT.NoseNN, 0, kNoseMaxLines);
    TXydz30List rows;
    if (!rows.InitFkList(N))
        return;
    // Stays set for whatever is added next, so the nose's own faces must already be in the model.
    // MakeRamp clears it after the nose.
    Model.CurAttr()->Mode = 3;
    const TNoseRange range = SortRange(N.BpStaC(), N.HeiData.TEP);
    // Moves a station beyond the line's data to the nearest end: with data from 100 to 150, 150.4
    // becomes 150. The block must hold at least one record, which is checked below before the
    // call.
    auto clampTo = [](TTeskHEI_BLOCK* b, double s) {
        const double a = b->DATA[0].lsta1, e = b->DATA[b->NN - 1].lsta2;
        return std::clamp(s, std::min(a, e), std::max(a, e));
    };
    for (double s : CandidateStations(Route, NoseIdx, N, range, nullptr, Ctx)) {
        rows.Add(s);
        for (int n = 0; n < nn; ++n) {
            const TNoseFkRec& e = N.DAT.NoseFK[n];
            const int li = e.Index;
            if (li < 0 || li >= kNoseMaxLines)
                continue;
            TTeskHEI_BLOCK* b = nullptr;
            double mh[2] = {0, 0};
            if (e.Kind == 0 && StaInRange(N.DAT.HeiStaC[li], s))
                b = LineBlock(N.HeiC.get(), li);
            else if (e.Kind == 1 && StaInRange(N.DAT.HeiStaT[li], s) && N.DAT.HeiFlgT[li]) {
                b = LineBlock(N.HeiT.get(), li);
                N.CalcRampMh(li, mh);
            }
            if (!b || b->NN <= 0 || !b->DATA)
                continue;
            const double cs = clampTo(b, s);
            TTeskXYD q;
            if (!PointOn(N.SyuC, b, cs, q))
                continue;
            double h1 = 0, h2 = 0;
            N.Calch(cs, q.dd, mh[0], mh[1], h1, h2);
            rows.SetData(GridPoint(q.xx, q.yy), n, h1, h2);
        }
    }
    Model.SetReverseFace(N.FNpDistC() > 0);
    MakeRampFaces(Model, Route, NoseIdx, rows, false);
    if (rows.Count() > 0 && Ctx.RomenAreas)
        AddRampAreas(Route, NoseIdx, rows, true, *Ctx.RomenAreas);
    if (!Extend || rows.Count() == 0)
        return;
    // The strip from the last grid row to the begin point.
    const TNoseRange R = RampNoseRange(N);
    const bool npAfterBp = N.NoseOUT.dNpStaC > N.NoseOUT.dBpStaC;
    // The gap lies between the begin point and the near end of RampNoseRange, in rising order on
    // either side. With the begin point at 100 and the nose grid starting at 103, it runs from 100
    // to 103.
    const double a = npAfterBp ? N.NoseOUT.dBpStaC : R[1];
    const double b = npAfterBp ? R[0] : N.NoseOUT.dBpStaC;
    if (std::fabs(a - b) < 1e-8)
        return;
    TTeskXYD pa, pb, pbp;
    if (!PointOn(N.SyuC, nullptr, a, pa) || !PointOn(N.SyuC, nullptr, b, pb) ||
        !PointOn(N.SyuC, nullptr, N.NoseOUT.dBpStaC, pbp))
        return;
    double d = scenemath::PlanDistance(pa.xc, pa.yc, pb.xc, pb.yc);
    const TXYDZ30 src = npAfterBp ? rows.GetItems(rows.Count() - 1) : rows.GetItems(0);
    const double st = rows.GetSta(npAfterBp ? rows.Count() - 1 : 0);
    TXydz30List strip;
    strip.InitFkList(N);
    // Both strip rows start as copies of the tail row next to the gap, and one is then shifted
    // across it. They may share a station because MakeRampFaces does not read stations.
    strip.Add(st);
    strip.last() = src;
    strip.Add(st);
    strip.last() = src;
    // Taken after both Add calls, which could have moved the rows. The shifted row is the one
    // farther along the main line when the gap follows the tail, and the earlier one when it
    // precedes it, so the rows keep their order.
    TXYDZ30& moved = npAfterBp ? strip.GetItems(1) : strip.GetItems(0);
    if (!npAfterBp)
        d = -d;
    for (TXYDZ& p : moved) {
        if (p.nn == 0)
            continue;
        // The shift runs in a straight line along the main line's direction at the begin point and
        // leaves the heights unchanged.
        const scenemath::TPlanPt m = scenemath::LocalToPlan(p.xx1, p.yy1, pbp.sc, d, 0);
        p.xx1 = m.x;
        p.yy1 = m.y;
    }
    Model.SetReverseFace(N.FNpDistC() > 0);
    MakeRampFaces(Model, Route, NoseIdx, strip, false);
}

// A nose with too many columns is noted and skipped, so the other nose is still built; the error
// naming the refused ones is thrown at the end.
void MakeRamp(TKel3DModel& Model, TRDRouteData& Route, const TRampBuildContext& Ctx) {
    SetRampColors(Model, Route, Ctx.Mst);
    std::string refused;
    for (int i = 0; i < 2; ++i) {
        if (!RampNoseUsable(Route, i))
            continue;
        TCNoseData& N = Route.GetCNoseData(i);
        TModelAttr_Rec* at = Model.CurAttr();
        // These values mark what is built for this nose, so they have to be set before a builder
        // runs. RmpID is -1 when the nose has no main line.
        at->Mode = 2;
        at->ID = Route.IndexOnList();
        TRDRouteData* main = Route.GetNoseCL(i);
        at->RmpID = main ? Route.ParentIndexOfRoute(main) : -1;
        at->RmpSE = i;
        bool ok = true;
        if (!N.isHiki())
            ok = MakeRampRows(Model, Route, i, Ctx);
        else if (N.DAT.OreFlg)
            ok = MakeRampRowsOre(Model, Route, i, Ctx);
        else
            ok = MakeRampRowsHiki(Model, Route, i, Ctx);
        if (ok)
            MakeRampAreaRows(Route, i, Ctx);
        else
            refused += (refused.empty() ? "" : ", ") + std::to_string(i);
        // Clears the attributes for refused noses too, so neither the next nose nor a later step
        // inherits them.
        Model.AttrClear();
    }
    if (!refused.empty())
        throw EKelError(std::string(kTooManyColumns) + " (ノーズ " + refused + ")");
}

} // namespace kel
