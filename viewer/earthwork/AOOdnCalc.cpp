/*
 * Cuts a straight section line across each added route and turns the crossings into calculated
 * lines and, on request, result records. Routes are added first, BeginCalc prepares them, Calc or
 * CalcOdn may then run any number of times, and EndCalc releases the preparation. Inside one run
 * every route first puts its width and slope polylines into two shared lists, and only then does
 * each route pick its own lines out of them. That order matters because a ramp joining at a nose
 * changes the lines of another route. Each route keeps its lines and its record until the next run
 * replaces them.
 */
#include "viewer/earthwork/AOOdnCalc.h"

#include "alignment/Sorvan.h"
#include "core/records/TeskOfkMst.h"
#include "core/values/StaList.h"
#include "engine/drawing/PolylineList.h"
#include "engine/section/OfkMst.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/routecache/TeskRampCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Marks "no value" in heights, stations and offsets. It must not be shifted or calculated with,
// which is why MakeOkData tests for a planned-height point before moving its offset.
constexpr double kNone = -1e11;

// The last byte of the 20-byte Name holds the component's flag bits, so the name text has only the
// 19 bytes before it.
std::uint8_t& FlagByte(TM4_OP3_Sakuzu_Data& r) {
    return reinterpret_cast<std::uint8_t&>(r.Name[19]);
}

// Null both for a null cache and for a cache without a model; InitCalc reads a missing model as
// the 3D case.
TOrvODNNRData* ModelOf(TTeskOdnNrCache* c) {
    return c ? static_cast<TOrvODNNRData*>(c->GetOdnNrData()) : nullptr;
}

} // namespace

// ---- lines ------------------------------------------------------------------------

void TAOOdnCalcLines::SortList() {
    // A line without a centre-line point gets key 0 and would sort first. MakeOdnLine adds no such
    // line. The order decides which line becomes the main record in MakeOkData and which ones
    // become extras.
    auto key = [](TAOOdnCalcLine& L) {
        const int c = L.FkPoly().IndexOfCL();
        return c < 0 ? 0.0 : std::fabs(L.FkPoly().GetItems(c)->dx[0]);
    };
    std::sort(FList.begin(), FList.end(), [&](const auto& a, const auto& b) { return key(*a) < key(*b); });
}

// ---- one route --------------------------------------------------------------------

TAOOdnCalcInfo::TAOOdnCalcInfo(std::int32_t aid) : FID(aid) {}
TAOOdnCalcInfo::~TAOOdnCalcInfo() = default;

// Chooses one of three set-ups: width and slopes from the model, width alone in 3D when there is
// no model, or width alone with the cache's edge lists when slopes are off. FIsCalc turns true
// only at the end, so a route whose id is not in the list stays out of CalcPoly.
void TAOOdnCalcInfo::InitCalc(TTeskOdnNrCacheList* AList) {
    FIsCalc = false;
    FAraData = AList ? AList->GetItemsId(FID) : nullptr;
    if (!FAraData)
        return;
    TOrvODNNRData* model = ModelOf(FAraData);
    FFkRec.Create();
    if (FAraData->IsOdnNr() && FIsOdnNr && model) {
        FIsFkCalc = FisNrCalc = true;
        FFkRec.SetAraCache(AList, FAraData, *model);
        // With a model its own configuration decides this setting; FIsHogoinclude counts only in
        // the two branches without slopes.
        const bool hogo = model->Config().IsHogoInclude();
        for (int lr = 0; lr < 2; ++lr) {
            TAONrHead& head = model->Items(lr);
            FNrRec[lr].SetAraCache(AList, FAraData, hogo, FAraData->GetOfkIdx(), FAraData->GetJsfIdx());
            FNrRec[lr].SetHeadData(&head.FkEdge(), &head.EdgeList(), lr);
            // The fixed slope heads are stored in the model, not in this route, so the mark lets a
            // later InitCalc on the same model skip making them again.
            if (!head.IsMakeHei()) {
                FNrRec[lr].MakeFixHeadHei(head.NrHead(), head.NrFixHead());
                head.SetIsMakeHei(true);
            }
        }
    } else if (!model) {
        FIsFkCalc = true;
        FisNrCalc = false;
        FFkRec.SetAraCache3D(AList, FAraData, FIsHogoinclude);
        FNrRec[0].Init();
        FNrRec[1].Init();
    } else {
        FIsFkCalc = true;
        FisNrCalc = false;
        FFkRec.SetAraCache(AList, FAraData, FIsHogoinclude,
                           static_cast<TAOPtnFkEdgeList*>(FAraData->GetFkEdge(0)),
                           static_cast<TAOPtnFkEdgeList*>(FAraData->GetFkEdge(1)), -1, -1);
        FNrRec[0].Init();
        FNrRec[1].Init();
    }
    FIsCalc = true;
}

void TAOOdnCalcInfo::DoneCalc() {
    if (!FIsCalc)
        return;
    FIsCalc = FIsFkCalc = FisNrCalc = false;
    // Clear walks the edge pointers that FreeHei sets to null, so it has to come first. FOdnLine
    // and FOk are left alone and can still be read after EndCalc.
    FFkRec.Clear();
    FFkRec.FreeHei();
    FNrRec[0].Clear();
    FNrRec[1].Clear();
}

void TAOOdnCalcInfo::CalcPoly(const double (&PLine)[3], TAOOdnFkPolyLineList& FkList,
                              TAOOdnNrPolyLineList& NrList) {
    if (!FIsCalc || !FAraData)
        return;
    TTeskSYU* syu = FAraData->GetSyuData();
    if (!syu)
        return;
    double r[2] = {FSta[0], FSta[1]};
    // Equal stations, as in the default 0 and 0, mean the whole route. Any other range is cut to
    // the route: 50 to 900 on a route from 0 to 400 becomes 50 to 400.
    if (r[0] == r[1]) {
        r[0] = syu->ssta;
        r[1] = syu->esta;
    } else {
        r[0] = std::max(r[0], syu->ssta);
        r[1] = std::min(r[1], syu->esta);
    }
    TOrvODNNRData* model = ModelOf(FAraData);
    // Slope lines of one station range, each side worked out in its own list and then moved to the
    // shared one. Does nothing for a route set up for width only.
    auto slopes = [&](const double(&rg)[2]) {
        if (!FisNrCalc || !model)
            return;
        for (int lr = 0; lr < 2; ++lr) {
            TAOOdnNrPolyLineList t;
            t.CalcHeadListToOdnPoly(FNrRec[lr], model->Items(lr).NrFixHead(), rg, PLine);
            NrList.TakePolyList(t);
        }
    };
    TAOOdnFkPolyLineList fk(FkList.IsFHExecute());
    if (!FIsSimpliMode) {
        if (FIsFkCalc) {
            fk.CalcOdnPoly(FFkRec, r[0], r[1], PLine);
            FkList.TakePolyList(fk);
        }
        slopes(r);
        return;
    }
    TStaList cl;
    // In simple mode the width step also returns the centre-line crossings it used. None found
    // means no slopes either.
    if (!fk.CalcSimple(FFkRec, r[0], r[1], PLine, FSimpleDist, cl))
        return;
    FkList.TakePolyList(fk);
    for (int i = 0; i < cl.Count(); ++i) {
        const double c = cl.Items(i);
        // Slopes are searched 30 to each side of a crossing, wider than the 20 used for the width.
        // A crossing at 100 on a range of 0 to 110 gives 70 to 110.
        const double w[2] = {std::max(c - 30, r[0]), std::min(c + 30, r[1])};
        slopes(w);
    }
}

// Finds the slope line of route id that starts at the width edge e and marks it used, so the same
// slope is not given to a second line in this run. The result points into NrList and lives only as
// long as that list does.
TAOOdnNrPolyLine* TAOOdnCalcInfo::FindNrPoly(TAOOdnNrPolyLineList& NrList, std::int32_t id,
                                             const TAOOdnFkPnt_Rec& e) {
    for (int i = 0; i < NrList.Count(); ++i) {
        TAOOdnNrPolyLine* n = NrList.GetItems(i);
        if (n->Data()->CacheID != id || n->HasUsed() || n->Count() == 0)
            continue;
        const TAOOdnNrPnt_Rec& p = *n->First();
        if (p.nSe != 0)
            continue;
        const double ds = (p.dx - e.dx[1]) * (p.dx - e.dx[1]) + (p.dy - e.dy[1]) * (p.dy - e.dy[1]);
        const double dp =
            (p.Xyd.xx - e.Xyd.xx) * (p.Xyd.xx - e.Xyd.xx) + (p.Xyd.yy - e.Xyd.yy) * (p.Xyd.yy - e.Xyd.yy);
        // Both values are squared, so the limit is a distance of 0.01. A match in the section or
        // in plan is enough.
        if (ds < 1e-4 || dp < 1e-4) {
            n->SetHasUsed(true);
            return n;
        }
    }
    return nullptr;
}

// Takes this route's polylines that have a centre-line point, sorts them by distance from the
// line's origin and attaches a slope to each side. A polyline not reaching the outer edge on both
// sides is dropped, kept whole or cut to its centre point, as FAddHalfMode says.
void TAOOdnCalcInfo::MakeOdnLine(TAOOdnFkPolyLineList& FkList, TAOOdnNrPolyLineList& NrList, bool ATake) {
    FOdnLine.Clear();
    for (int i = 0; i < FkList.Count(); ++i) {
        TAOOdnFkPolyLine* P = FkList.GetItems(i);
        if (P->Data()->CacheID != FID || P->IndexOfCL() < 0)
            continue;
        const bool edge = P->Data()->IsOfkEdge;
        if (!edge && FAddHalfMode == ahmDelete)
            continue;
        auto L = std::make_unique<TAOOdnCalcLine>();
        if (ATake)
            L->FkPoly().TakeFrom(*P);
        else
            L->FkPoly().Assign(*P);
        if (!edge && FAddHalfMode == ahmCLOnly)
            L->FkPoly().InitCenterOnly();
        FOdnLine.Add(std::move(L));
    }
    FOdnLine.SortList();
    if (!FisNrCalc)
        return;
    for (int i = 0; i < FOdnLine.Count(); ++i) {
        TAOOdnCalcLine& L = FOdnLine.Items(i);
        for (int lr = 0; lr < 2; ++lr) {
            const TAOOdnFkPntList& v = L.FkPoly().GetLRPoly(lr);
            if (v.empty())
                continue;
            // The side list runs from the outside in, so its front is the width edge where the
            // slope begins.
            const TAOOdnFkPnt_Rec e = *v.front();
            TAOOdnNrPolyLine* n = FindNrPoly(NrList, FID, e);
            // At a nose the outer edge belongs to the joined ramp, so when the route itself has no
            // slope there the ramp's lines are searched under its id.
            const std::int32_t rid = L.FkPoly().Data()->ID[lr];
            if (!n && rid >= 0)
                n = FindNrPoly(NrList, rid, e);
            if (!n)
                continue;
            TAOOdnNrPolyLine& dst = L.GetNrPoly(lr);
            if (ATake)
                dst.TakeFrom(*n);
            else
                dst.Assign(*n);
            if (dst.Count() > 0) {
                // Matching allows a small gap, so the slope's first point is set exactly onto the
                // width edge to keep the drawn outline closed.
                dst.First()->dx = e.dx[1];
                dst.First()->dy = e.dy[1];
            }
        }
    }
}

// ---- the result record ---------------------------------------------------------

void MakeSakuzuData(TAOOdnFkPolyLine& P, TM4_OP3_Kekka_Data& R) {
    // The polyline side runs outside in and the rows run inside out, hence the index n - 1 - k.
    // Row 0 is the innermost point.
    for (int lr = 0; lr < 2; ++lr) {
        const TAOOdnFkPntList& L = P.GetLRLandPoly(lr);
        const int n = static_cast<int>(L.size());
        R.SetRoom(lr, n);
        for (int k = 0; k < n; ++k) {
            const TAOOdnFkPnt_Rec& p = *L[static_cast<std::size_t>(n - 1 - k)];
            TM4_OP3_Sakuzu_Data& r = R.data[lr][static_cast<std::size_t>(k)];
            r.AWRTP = p.nType;
            r.d = p.dx[0];
            r.mh = 0;
            if (k == 0) {
                // The innermost point takes the height of its own side: dy[0] for the left, dy[1]
                // for the right. The other rows use dy[0] as the inner and dy[1] as the outer
                // height of a step.
                r.h1 = r.h2 = p.dy[lr];
            } else {
                r.h1 = r.h2 = p.dy[0];
                if (std::fabs(p.dy[0] - p.dy[1]) > 1e-8) {
                    r.h2 = p.dy[1];
                    r.mh = r.h1 - r.h2;
                }
            }
            r.Slp = 0;
            if (k > 0) {
                const TM4_OP3_Sakuzu_Data& q = R.data[lr][static_cast<std::size_t>(k - 1)];
                if (std::fabs(r.d - q.d) >= 0.001)
                    r.Slp = (r.h1 - q.h2) * 100 / (r.d - q.d);
            }
            r.FHFLG = p.GetIsFHPnt();
        }
    }
}

namespace {

// The flag bytes where a planned height lies off the width centre.
void SetOkHataCross(TAOOdnFkPolyLine& P, TM4_OP3_Kekka_Data& R) {
    if (P.GetLRPoly(0).empty() || P.GetLRPoly(1).empty())
        return;
    // The two masks share out the bits of one flag byte without overlap. For side 0 a byte 0x0F
    // leaves 0x05 on the component and sends 0x0A to the target row.
    const std::uint8_t mask[2] = {0x55, 0xAA};
    for (int j = 0; j < 2; ++j) {
        auto& rows = R.data[j];
        const int n = R.Count(j);
        int a = -1, c = -1;
        for (int k = 0; k < n; ++k) {
            if (a < 0 && rows[k].AWRTP < 0)
                a = k;
            if (c < 0 && rows[k].AWRTP == 0)
                c = k;
        }
        // Nothing is split when the side has no planned-height row, when that row lies outside the
        // centre row, or when both have the same offset.
        if (a < 0 || (c >= 0 && a > c) || (c >= 0 && std::fabs(rows[a].d - rows[c].d) < 1e-8))
            continue;
        int b = -1;
        for (int k = a + 1; k < n && b < 0; ++k)
            if (rows[k].AWRTP > 0)
                b = k;
        if (b < 0)
            continue;
        const std::uint8_t v = FlagByte(rows[b]);
        FlagByte(rows[b]) = static_cast<std::uint8_t>(v & mask[j]);
        TM4_OP3_Sakuzu_Data* target = &rows[a];
        auto& other = R.data[1 - j];
        const int no = R.Count(1 - j);
        // With no centre row on this side and the planned-height row innermost (c is -1, a is 0),
        // the split-off bits go to the outermost row of type 0 on the other side, if there is one.
        if ((c < 0 || (no > 0 && rows[c].d > other[0].d)) && a == c + 1) {
            for (int k = no - 1; k >= 0; --k)
                if (other[k].AWRTP == 0) {
                    target = &other[k];
                    break;
                }
        }
        FlagByte(*target) = static_cast<std::uint8_t>(v & mask[1 - j]);
    }
}

// Copies the flag bytes gathered by MakeFkHata onto the rows. Both run from the inside out, so
// they are matched in step and each kind must agree. At the first disagreement it returns false
// and MakeOkFk works the flags out from a width master instead.
bool SetOkHata(TAOOdnFkPolyLine& P, TM4_OP3_Kekka_Data& R) {
    if (!P.IsFkHata())
        return false;
    for (int j = 0; j < 2; ++j) {
        const TAOOdnFkPntList& L = P.GetLRLandPoly(j);
        const auto& hata = P.GetFkHata(j);
        std::size_t e = 0;
        const int n = R.Count(j);
        for (int k = 0; k < n; ++k) {
            // Row k and this point are the same one, which holds only while R still has the rows
            // MakeSakuzuData made from P.
            const TAOOdnFkPnt_Rec& p = *L[L.size() - 1 - static_cast<std::size_t>(k)];
            if (!p.GetIsFkPnt() || p.GetIsFCPnt())
                continue;
            if (e >= hata.size() || hata[e].nType != R.data[j][k].AWRTP)
                return false;
            FlagByte(R.data[j][k]) = hata[e].bHata;
            ++e;
        }
    }
    SetOkHataCross(P, R);
    return true;
}

void MakeOkFk(TAOOdnFkPolyLine& P, TM4_OP3_Kekka_Data& R) {
    MakeSakuzuData(P, R);
    if (SetOkHata(P, R))
        return;
    std::unique_ptr<TOfkMstData> M = OkDataToOfkMst(R);
    M->InitHata(0, true);
    for (int j = 0; j < 2; ++j)
        for (int r = 0; r <= R.Count(j) - 2; ++r)
            FlagByte(R.data[j][static_cast<std::size_t>(r + 1)]) = M->GetFK_HATA(0, r, j);
}

// Folds the slope points into one row per step. A new row starts whenever idx changes, so the
// points of one step must lie next to each other. In the rows X holds the height and Y the offset
// across the section.
void MakeOkNori(int j, TAOOdnNrPolyLine& N, TM4_OP3_Kekka_Data& R) {
    auto& rows = R.ndata[j];
    rows.assign(static_cast<std::size_t>(N.Count()), TNoriData{});
    int t = -1, last = 0;
    for (int i = 0; i < N.Count(); ++i) {
        const TAOOdnNrPnt_Rec& p = *N.GetItems(i);
        if (p.nType != opt_NrKdn)
            continue;
        if (t < 0 || p.idx != last) {
            ++t;
            last = p.idx;
        }
        TNoriData& r = rows[static_cast<std::size_t>(t)];
        if (p.nSe == 0) {
            r.noriX = p.dy;
            r.noriY = p.dx;
        }
        if (p.nSe == 0 || p.nSe == 1) {
            r.kodanX = p.dy;
            r.kodanY = p.dx;
            // Length and ratio run from the step's start to its end: 3 across and 2 up give a
            // length of about 3.61 and a ratio of 1.5. A level step has no ratio, so noriG keeps
            // its initial value.
            const double dH = std::fabs(r.kodanX - r.noriX), dW = std::fabs(r.kodanY - r.noriY);
            r.noriL = std::hypot(dW, dH);
            if (dH != 0)
                r.noriG = dW / dH;
        }
        if (p.nSe >= 0 && p.nSe <= 2) {
            r.KX[0] = p.dy;
            r.KY[0] = p.dx;
        }
        // Every point up to nSe 3 overwrites these corners, so a step with fewer points ends with
        // its last known position in the remaining ones.
        if (p.nSe >= 0 && p.nSe <= 3)
            for (int q = 1; q < 5; ++q) {
                r.KX[q] = p.dy;
                r.KY[q] = p.dx;
            }
    }
    rows.resize(static_cast<std::size_t>(t + 1));
    R.nnum[j] = t + 1;
    if (R.HogoLine[j])
        R.HogoLine[j]->Clear();
    if (N.GetPolyHogo().Count() > 0)
        R.AddHogoLine(j, TM4_OP3_LineAttr::la_HogoUnder, N.GetPolyHogo());
    if (N.GetPolyAsc().Count() > 0)
        R.AddHogoLine(j, TM4_OP3_LineAttr::la_HogoOver, N.GetPolyAsc());
}

// Gives a side without rows a single row at the width centre, so that in section mode both sides
// have at least one.
void FillOkEmpty(TM4_OP3_Kekka_Data& R) {
    for (int lr = 0; lr < 2; ++lr) {
        if (R.Count(lr) > 0)
            continue;
        R.SetRoom(lr, 1);
        TM4_OP3_Sakuzu_Data& r = R.data[lr][0];
        r.AWRTP = -1;
        r.d = R.Shift;
        r.h1 = r.h2 = R.PH;
        r.Slp = 0;
    }
}

} // namespace

std::unique_ptr<TOfkMstData> OkDataToOfkMst(const TM4_OP3_Kekka_Data& R) {
    auto M = std::make_unique<TOfkMstData>();
    M->SetBlockCount(1);
    M->SetNames(0, "横断面計算結果");
    for (int j = 0; j < 2; ++j) {
        const int n = R.Count(j);
        M->SetFK_Counts(0, j, n - 1);
        // Rows are boundaries and the master holds the widths between them, so n rows give n - 1
        // components. Offsets 0, 3.5 and 5 become widths 3.5 and 1.5.
        for (int a = n - 1; a >= 1; --a) {
            const TM4_OP3_Sakuzu_Data &r = R.data[j][a], &q = R.data[j][a - 1];
            M->SetFK_TP(0, a - 1, j, r.AWRTP);
            M->SetFK_DD(0, a - 1, j, std::fabs(r.d - q.d));
            M->SetFK_MH(0, a - 1, j, r.mh);
            char* name = M->GetData(0).DATA[j].Name;
            // The whole 20-byte slot is copied, flag byte included.
            if (name)
                std::memcpy(name + (a - 1) * 20, r.Name, 20);
        }
    }
    return M;
}

// Needs the lines from MakeOdnLine. The line nearest the origin fills FOk itself and each further
// one a record in its EXdata, so a reader has to look in both places. With no lines FOk.sta stays
// at the "no value" mark.
void TAOOdnCalcInfo::MakeOkData() {
    FOk.FreeOudan();
    FOk.InitOudan();
    FOk.sta = kNone;
    for (int i = 0; i < FOdnLine.Count(); ++i) {
        TM4_OP3_Kekka_Data* R = &FOk;
        if (i > 0) {
            FOk.EXnum++;
            FOk.EXdata.emplace_back();
            FOk.EXdata.back().InitOudan();
            // Taken only after the new record was appended, because appending can move the earlier
            // ones.
            R = &FOk.EXdata.back();
        }
        TAOOdnCalcLine& line = FOdnLine.Items(i);
        TAOOdnFkPolyLine& P = line.FkPoly();
        const int ci = P.IndexOfCL();
        if (ci < 0)
            continue;
        const TAOOdnFkPnt_Rec c = *P.GetItems(ci);
        const int fi = P.IndexOfFC();
        const double x0 = c.dx[0];
        R->GH = kNone;
        R->InterFlg = true;
        R->DrawFukuFlg = !P.Data()->IsRmpCL;
        R->InterRangeFlg = true;
        R->sta = c.GetSta();
        R->Hanare = x0;
        R->x = c.Xyd.xc;
        R->y = c.Xyd.yc;
        R->PH = R->CenH = c.dy[0];
        bool hasFH[2] = {false, false};
        for (int j = 0; j < 2; ++j) {
            const int h = P.IndexOfFH(j);
            hasFH[j] = h >= 0;
            if (hasFH[j]) {
                R->PHD[j] = P.GetItems(h)->dx[0];
                R->LRPH[j] = P.GetItems(h)->dy[0];
            } else {
                R->PHD[j] = kNone;
            }
        }
        if (fi >= 0)
            R->Shift = P.GetItems(fi)->dx[0] - R->Hanare;
        MakeOkFk(P, *R);
        for (int j = 0; j < 2; ++j)
            MakeOkNori(j, line.GetNrPoly(j), *R);
        if (FIsMakeOkShift) {
            // Offsets across the section become relative to the centre line;
            // the plan position x, y stays where the centre line is.
            for (int j = 0; j < 2; ++j) {
                for (int k = 0; k < R->Count(j); ++k)
                    R->data[j][k].d -= x0;
                for (TNoriData& n : R->ndata[j]) {
                    n.noriY -= x0;
                    n.kodanY -= x0;
                    for (double& ky : n.KY)
                        ky -= x0;
                }
                if (hasFH[j])
                    R->PHD[j] -= x0;
                if (R->HogoLine[j])
                    for (int k = 0; k < R->HogoLine[j]->Count(); ++k)
                        R->HogoLine[j]->Items(k).OffesetPoints(-x0, 0, 0);
            }
        }
        for (int j = 0; j < 2; ++j)
            R->HabW[j] = R->HabH[j] = kNone;
        if (FIsSectMode) {
            // Runs after the shift because Shift is already relative to the centre line; filled in
            // earlier, the new row would have x0 taken off once more.
            FillOkEmpty(*R);
            for (TM4_OP3_Kekka_Data& e : R->EXdata)
                FillOkEmpty(e);
        }
    }
}

// After this the route has an empty record, so a second call without a new calculation hands over
// an empty one.
void TAOOdnCalcInfo::SetOKdata(TM4_OP3_Kekka_Data& POK) {
    POK.Assign(FOk);
    FOk.FreeOudan();
    FOk = TM4_OP3_Kekka_Data{};
}

// ---- driver ------------------------------------------------------------------------

TAOOdnCalc::TAOOdnCalc(TTeskOdnNrCacheList* AList, bool AIsFHExecute, bool AIsHogoInclude)
    : FAraList(AList), FIsFHExecute(AIsFHExecute), FIsHogoInclude(AIsHogoInclude) {}

TAOOdnCalc::~TAOOdnCalc() {
    // The routes must let go of their edge and height data before they are destroyed with the
    // list.
    EndCalc();
    ClearCalcList();
}

void TAOOdnCalc::SetIsHogoInclude(bool v) {
    FIsHogoInclude = v;
    // Routes already added get the new value too, but InitCalc is what reads it, so a change after
    // BeginCalc works only from the next BeginCalc on.
    for (auto& r : FCalcList)
        r->FIsHogoinclude = v;
}

void TAOOdnCalc::SetIsMakeOkShift(bool v) {
    FIsMakeOkShift = v;
    for (auto& r : FCalcList)
        r->FIsMakeOkShift = v;
}

int TAOOdnCalc::AddCalcID(std::int32_t nId, bool AIsOdnNr) {
    // An id already in the list returns its index unchanged, and AIsOdnNr is then ignored.
    for (int i = 0; i < Count(); ++i)
        if (FCalcList[static_cast<std::size_t>(i)]->Id() == nId)
            return i;
    auto r = std::make_unique<TAOOdnCalcInfo>(nId);
    r->FIsOdnNr = AIsOdnNr;
    r->FIsHogoinclude = FIsHogoInclude;
    r->FIsMakeOkShift = FIsMakeOkShift;
    // This mode and the ones below are copied only here; their setters do not reach routes already
    // added, so set them before adding.
    r->FAddHalfMode = FAddHalfMode;
    r->FIsSimpliMode = FIsSimpliMode;
    r->FSimpleDist = FSimpleDist;
    r->FIsSectMode = FIsSectMode;
    r->FIsLandXMLMode = FIsLandXMLMode;
    FCalcList.push_back(std::move(r));
    return Count() - 1;
}

void TAOOdnCalc::BeginCalc() {
    FIsCalc = true;
    for (auto& r : FCalcList)
        r->InitCalc(FAraList);
}

void TAOOdnCalc::EndCalc() {
    if (!FIsCalc)
        return;
    for (auto& r : FCalcList)
        r->DoneCalc();
    FIsCalc = false;
}

void TAOOdnCalc::ExecCalc(const double (&PLine)[3], TAOOdnFkPolyLineList& FkList,
                          TAOOdnNrPolyLineList& NrList, bool AMakeOk, bool ATake) {
    if (!FIsCalc)
        return;
    FkList.Clear();
    NrList.Clear();
    for (auto& r : FCalcList)
        r->CalcPoly(PLine, FkList, NrList);
    // Needs the lines of all routes: a nose found on one route shortens or removes lines of the
    // ramp it names.
    FkList.AdjustNoseSection();
    for (int i = 0; i < NrList.Count(); ++i)
        NrList.GetItems(i)->SetHasUsed(false);
    for (auto& r : FCalcList) {
        // With ATake the polylines in the lists are left empty, since their points now belong to
        // the routes.
        r->MakeOdnLine(FkList, NrList, ATake);
        if (AMakeOk)
            r->MakeOkData();
    }
}

void TAOOdnCalc::Calc(const double (&PLine)[3]) {
    TAOOdnFkPolyLineList fk(FIsFHExecute);
    TAOOdnNrPolyLineList nr;
    ExecCalc(PLine, fk, nr, true, FIsTakeLines);
}

void TAOOdnCalc::Calc(const double (&PLine)[3], TAOOdnFkPolyLineList& FkPoly, TAOOdnNrPolyLineList& NrPoly) {
    if (!FIsCalc)
        return;
    // Copies rather than takes, so the caller's lists are still complete afterwards.
    ExecCalc(PLine, FkPoly, NrPoly, true, false);
}

void TAOOdnCalc::CalcOdn(TTeskOdnCache& AraCache, double dSta) {
    TTeskSYU* syu = AraCache.GetSyuData();
    TTeskXYD xyd{};
    if (!syu || orvSyuXYD1(syu, nullptr, dSta, &xyd) != 0)
        return;
    // The section line passes through the route's centre at dSta at a right angle to its
    // direction.
    const double line[3] = {xyd.xc, xyd.yc, xyd.sc + kPi / 2};
    for (auto& r : FCalcList)
        if (r->Id() == AraCache.CacheID())
            r->SetSta(dSta - 1e-6, dSta + 1e-6);
    TAOOdnFkPolyLineList fk(FIsFHExecute);
    TAOOdnNrPolyLineList nr;
    ExecCalc(line, fk, nr, false, FIsTakeLines);
}

} // namespace kel
