#include "engine/dovcalc/DovCalc.h"

#include "alignment/Sorvan.h"
#include "alignment/SorvanSolve.h"
#include "core/base/ScopedSetter.h"
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/drawing/InterLinesXyd.h"
#include "engine/drawing/PolyInterXyd.h"
#include "engine/roaddata/HeiData.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/SurfaceList.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace kel {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kStaHalf = 0.5e-6;
const char* const kAjwTitle = "縦断現況変換実行中...";
const char* const kAowTitle = "横断現況変換実行中...";

TCalcProgressFactory& Factory() {
    static TCalcProgressFactory f;
    return f;
}
std::unique_ptr<ICalcProgressWindow>& Window() {
    static std::unique_ptr<ICalcProgressWindow> w;
    return w;
}

} // namespace

TCalcProgressFactory SetCalcProgressFactory(TCalcProgressFactory factory) {
    TCalcProgressFactory old = std::move(Factory());
    Factory() = std::move(factory);
    return old;
}
void CalcProgressCreate() {
    if (!Window() && Factory())
        Window() = Factory()();
}
void CalcProgressFree() noexcept {
    Window().reset();
}
void CalcProgressStart() {
    if (Window())
        Window()->Start();
}
void CalcProgressSetPos(int64_t n) {
    if (Window())
        Window()->SetPosition(n);
}
void CalcProgressSetMax(int64_t n) {
    if (Window())
        Window()->SetMax(n);
}
void CalcProgressSetTitle(const std::string& utf8) {
    if (Window())
        Window()->SetTitle(utf8);
}
void CalcProgressShowCancel() {
    if (Window())
        Window()->ShowCancel();
}
ICalcProgressWindow* CalcProgressWindow() noexcept {
    return Window().get();
}

// ---------------------------------------------------------------------------
// Drawing source.

TMcCalcAJW_DOV::TMcCalcAJW_DOV() = default;
TMcCalcAJW_DOV::~TMcCalcAJW_DOV() = default;

TDwaHeaderEnumerator* TMcCalcAJW_DOV::Enum() {
    if (!FHeadEnum)
        FHeadEnum = std::make_unique<TDwaHeaderEnumerator>();
    return FHeadEnum.get();
}

void TMcCalcAJW_DOV::SetDov(TPlotCtl* plot) {
    FPlotCtl = plot;
    FCount = -1;
    if (plot)
        Enum()->Init(plot, false, nullptr);
}

int32_t TMcCalcAJW_DOV::Count() {
    if (FCount < 0) {
        FCount = 0;
        if (FPlotCtl) {
            TDwaHeaderEnumerator counter;
            counter.Init(FPlotCtl, true, nullptr);
            for (; counter.Header(); counter.NextHeader())
                ++FCount;
        }
    }
    return FCount;
}

THeader* TMcCalcAJW_DOV::CurHead() {
    return FPlotCtl ? Enum()->Header() : nullptr;
}
void TMcCalcAJW_DOV::NextHead() {
    if (FPlotCtl)
        Enum()->NextHeader();
}
void TMcCalcAJW_DOV::BeginCalc() {
    if (FPlotCtl)
        Enum()->Init(FPlotCtl, false, nullptr);
}
bool TMcCalcAJW_DOV::CalcTinHeight(double x, double y, double& z) {
    return CalcTinHeightOf(FPlotCtl, x, y, z);
}
double TMcCalcAJW_DOV::CalcHeaderZ(const TMcInterRec& rec, double ansL) {
    return HeaderZAt(FPlotCtl ? FPlotCtl->dwVer : 0, rec, ansL);
}

// ---------------------------------------------------------------------------
// Mesh source.

TMcCalcAJW_Mesh::TMcCalcAJW_Mesh() {
    FHead.nType = BREL_POLYGON;
    FHead.nLayer = 0;
    FHead.nColor = 7;
    FHead.nAttr = 0;
    FHead.nAllowZ = 1;
    FHead.bPlot = true;
    FPolygon.nN = 3;
    FPolygon.lpPoint = FPoints;
    FHead.lpData = &FPolygon;
}

void TMcCalcAJW_Mesh::BeginCalc() {
    FNeedIdx = 0;
    FCurIdx = -1;
    FTriList.clear();
    if (!FMesh)
        return;
    FMesh->Tin().BeginCalcHeight();
    for (TFaceLoop* f : FMesh->Tin().Faces())
        if (f)
            FTriList.push_back(f);
}

void TMcCalcAJW_Mesh::EndCalc() {
    if (FMesh)
        FMesh->Tin().EndCalcHeight();
}

THeader* TMcCalcAJW_Mesh::CurHead() {
    while (FNeedIdx < int32_t(FTriList.size())) {
        auto* f = static_cast<TFaceLoop*>(FTriList[size_t(FNeedIdx)]);
        if (f->EdgeCount() != 3) {
            ++FNeedIdx;
            continue;
        }
        if (FCurIdx != FNeedIdx) {
            for (int i = 0; i < 3; ++i) {
                const TVertexItem* v = f->Edge(i)->FStart;
                FPoints[i] = v ? TPointX(v->Vertex.x, v->Vertex.y, v->Vertex.z) : TPointX();
            }
            FPoints[3] = FPoints[0];
            TDRect r;
            r[0] = {std::min({FPoints[0].dX, FPoints[1].dX, FPoints[2].dX}),
                    std::min({FPoints[0].dY, FPoints[1].dY, FPoints[2].dY})};
            r[1] = {std::max({FPoints[0].dX, FPoints[1].dX, FPoints[2].dX}),
                    std::max({FPoints[0].dY, FPoints[1].dY, FPoints[2].dY})};
            std::memcpy(reinterpret_cast<char*>(&FHead) + offsetof(THeader, dRect), &r, sizeof r);
            FCurIdx = FNeedIdx;
        }
        return &FHead;
    }
    return nullptr;
}

bool TMcCalcAJW_Mesh::CalcTinHeight(double x, double y, double& z) {
    z = 0;
    return FMesh && FMesh->Tin().CalcHeight(TPointX(x, y, 0), z);
}

double TMcCalcAJW_Mesh::CalcHeaderZ(const TMcInterRec& rec, double ansL) {
    return HeaderZAt(kPlotCtlVersion, rec, ansL);
}

// ---------------------------------------------------------------------------
// Alignment side.

void TMcCalcAJW_TeskSYU::SetOrvData(TTeskSYU* ara, THeiData* hei, int32_t hidx, double ssta, double esta,
                                    std::vector<double> nin) {
    FAra = ara;
    FHei = hei;
    FHIdx = hidx;
    Fssta = ssta;
    Festa = esta;
    FNin = std::move(nin);
    FStaList.clear();
    if (ara && ara->data) {
        const int32_t nn = ara->nn;
        for (int32_t i = 0; i < nn; ++i) {
            const TTeskSYU_DATA& r = ara->data[i];
            if (i == 0)
                FStaList.push_back(r.sta - 1e-6);
            else if (i == nn - 1)
                FStaList.push_back(r.sta + r.len + 1e-6);
            else
                FStaList.push_back(double(r.sta));
        }
        std::sort(FStaList.begin(), FStaList.end());
    }
    FSyuArea.clear();
    if (hei && hidx >= 0 && hidx < hei->BlockCount()) {
        FCurHei = hei;
        FCurHeiBlock = hei->GetBlocks(hidx);
        FIsNoDist = false;
        BuildAreas(ara, hei, hidx, ssta, esta, FSyuArea);
    } else {
        FCurHei = nullptr;
        FCurHeiBlock = nullptr;
        FIsNoDist = true;
        BuildAreas(ara, nullptr, -1, ssta, esta, FSyuArea);
    }
}

int32_t TMcCalcAJW_TeskSYU::GetAraSectionIdx(double sta) const {
    const auto it = std::lower_bound(FStaList.begin(), FStaList.end(), sta);
    const int32_t k = int32_t(it - FStaList.begin());
    if (it != FStaList.end() && *it == sta)
        return k;
    if (k >= 1 && k < int32_t(FStaList.size()))
        return k - 1;
    return -1;
}

// ---------------------------------------------------------------------------
// Longitudinal engine.

bool TMcCalcAJW::AddPointToGroups(std::vector<TMcInterGroupRec>& groups, int32_t layer, bool vertex,
                                  int32_t dataIdx, double key, const TPointX& p) {
    if (FCalcModes.Has(jocmSkipZero) && std::fabs(p.dZ) < 1e-6)
        return true;
    bool ok = true;
    for (TMcInterGroupRec& g : groups)
        if (!g.AddPoint(layer, vertex, dataIdx, key, p.dX, p.dY, p.dZ))
            ok = false;
    return ok;
}

int32_t TMcCalcAJW::CalcAreaPolyInter(const TMcArea& area, TMcInterRec& rec, TMcCrossAnsList& ans) {
    ans.clear();
    const int32_t curve = area.Rows[0].curve;
    TMcCrossAnsList part;
    TMcInterRec e1, e2;
    const bool ext = FExtLen > 0 && GetExtLine(rec, e1, e2, FExtLen);
    if (curve == kNubKindStraight) {
        const TMcLineRec l = area.GetLineRec();
        LineRecCrossPolyline(l, rec.Ldata, ans);
        if (ext)
            for (TMcInterRec* x : {&e1, &e2}) {
                LineRecCrossPolyline(l, x->Ldata, part);
                ans.insert(ans.end(), part.begin(), part.end());
            }
    } else if (curve == kNubKindArc) {
        const TMcArcRec c = area.GetArcRec();
        ArcRecCrossPolyline(c, rec.Ldata, ans);
        if (ext)
            for (TMcInterRec* x : {&e1, &e2}) {
                ArcRecCrossPolyline(c, x->Ldata, part);
                ans.insert(ans.end(), part.begin(), part.end());
            }
    } else {
        return kInterNone;
    }
    if (ans.empty())
        return kInterNone;
    const double ssta = area.wkSen.ssta, len = area.Rows[0].len;
    for (TMcCrossAns& a : ans)
        a.d = area.RevFlg ? ssta + (len - a.d) : ssta + a.d;
    return kInterFound;
}

int32_t TMcCalcAJW::CalcAreaSyuInter(const TMcArea& area, TMcInterRec& rec, TMcCrossAnsList& ans) {
    ans.clear();
    if (!rec.EnsureSyu())
        return kInterNoData;
    TTeskSYU* fs = rec.lpSyu;
    double s = fs->ssta, e = fs->esta;
    if (rec.bPoly && !rec.lpHei && fs->data && fs->nn >= 2) {
        auto box = [&](int32_t i) {
            const TTeskSYU_DATA& r = fs->data[i];
            double b[4] = {r.x1, r.y1, r.x2, r.y2};
            NormalizeDRect(b);
            return DRectsOverlap(b, area.dRect);
        };
        for (int32_t i = 0; i + 1 < fs->nn; ++i) {
            if (box(i))
                break;
            s = fs->data[i + 1].sta;
        }
        for (int32_t i = fs->nn - 2; i >= 0; --i) {
            if (box(i))
                break;
            e = fs->data[i].sta;
        }
    }
    if (s > e)
        return kInterNoData;
    const bool heights = FEG->HeightVersion() >= kHeightVersion;
    auto cross = [&](TMcInterRec& fig, double* range, bool ownHeights) {
        TTeskSYU wk = area.wkSen;
        const uint64_t room = sorvan::InterRoom(&wk, FSYU->FCurHeiBlock, fig.lpSyu, fig.lpHei);
        if (room > (1u << 24))
            return;
        std::vector<double> sa(room), sb(room);
        double whole[2] = {0, 0};
        int32_t n = 0;
        if (orvInter(&wk, FSYU->FCurHeiBlock, whole, fig.lpSyu, fig.lpHei, range, &n, sa.data(), sb.data()) !=
            0)
            return;
        const double ssta = area.wkSen.ssta, len = area.Rows[0].len;
        for (int32_t i = 0; i < n && uint64_t(i) < room; ++i) {
            double S = sa[size_t(i)];
            if (area.RevFlg)
                S = len - (S - ssta) + ssta;
            TTeskXYD x{};
            if (orvSyuXYD1(fig.lpSyu, fig.lpHei, sb[size_t(i)], &x) != 0)
                continue;
            const double z = ownHeights && heights ? HeaderZAt(kPlotCtlVersion, fig, sb[size_t(i)]) : 0;
            ans.push_back({{x.xx, x.yy, z}, S, sb[size_t(i)]});
        }
    };
    double range[2] = {s, e};
    cross(rec, range, true);
    TMcInterRec e1, e2;
    if (FExtLen > 0 && GetExtLine(rec, e1, e2, FExtLen)) {
        // The extension lines are alignments of one main point: the
        // alignment crossing never meets them.
        double r0[2] = {0, 0};
        cross(e1, r0, false);
        cross(e2, r0, false);
    }
    return ans.empty() ? kInterNoData : kInterFound;
}

int32_t TMcCalcAJW::CalcHeaderInter(std::vector<TMcInterGroupRec>& groups, THeader* h, const double rect[4]) {
    TMcInterRec& rec = FRec;
    TMcCrossAnsList& ans = FAns;
    bool converted = false;
    bool overflow = false;
    const bool heights = FEG->HeightVersion() >= kHeightVersion;
    const TScopeRestore release([&rec, &converted] {
        if (converted)
            rec.Clear();
    });
    for (const auto& ap : FSYU->FSyuArea) {
        const TMcArea& area = *ap;
        if (!DRectsOverlap(rect, area.dRect))
            continue;
        // A straight element without offset meets only figures whose
        // rectangle (widened beyond the crossing tolerances) its line meets.
        if (FSYU->FIsNoDist && area.Rows[0].curve == kNubKindStraight && FExtLen == 0) {
            const double wide[4] = {rect[0] - 1e-6, rect[1] - 1e-6, rect[2] + 1e-6, rect[3] + 1e-6};
            if (!LineMeetsDRect(area.Rows[0].x1, area.Rows[0].y1, area.a_cossg, area.a_sinsg, wide))
                continue;
        }
        if (!converted) {
            converted = true;
            if (!InterRecFromFigure(h, rec, true, true, true))
                break;
        }
        const int32_t curve = area.Rows[0].curve;
        const int32_t r = FSYU->FIsNoDist && rec.bPoly && (curve == kNubKindStraight || curve == kNubKindArc)
                              ? CalcAreaPolyInter(area, rec, ans)
                              : CalcAreaSyuInter(area, rec, ans);
        if (r != 0)
            continue;
        for (const TMcCrossAns& a : ans) {
            const double S = a.d;
            if (!(FSYU->Fssta - kStaHalf < S && S < FSYU->Festa + kStaHalf))
                continue;
            const int32_t k = FSYU->GetAraSectionIdx(S);
            if (k < 0)
                continue;
            TPointX p = a.P;
            if (!heights)
                p.dZ = 0;
            if (!AddPointToGroups(groups, h->nLayer, false, k, S, p))
                overflow = true;
        }
    }
    return overflow ? -1 : 0;
}

int32_t TMcCalcAJW::Calc(TMcCalcAJW_TeskSYU* syu, TMcCalcAJW_EG* eg, TJO_CalcModes modes,
                         const TExcludeIDSet* exclude, double extLen, std::vector<TMcInterGroupRec>& groups,
                         ISetPosition* callPos) {
    FSYU = syu;
    FEG = eg;
    FCalcModes = modes;
    FExtLen = extLen;
    if (!eg || !syu || !syu->FAra || !syu->FAra->data || syu->FAra->nn <= 0)
        return 0;
    eg->BeginCalc();
    const TScopeRestore end([eg] { eg->EndCalc(); });
    for (TMcInterGroupRec& g : groups) {
        g.nIdx = 0;
        g.lpWk = g.nn >= 0 ? g.pBuf : nullptr;
    }
    int32_t result = 0;
    int64_t counter = 0;
    bool cancelled = false;
    if (eg->IsCalcTin(modes)) {
        std::vector<double> stations;
        TTeskSYU* ara = syu->FAra;
        for (int32_t i = 0; i < ara->nn; ++i)
            stations.push_back(double(ara->data[i].sta));
        stations.push_back(ara->esta);
        if (syu->FCurHeiBlock && syu->FCurHeiBlock->DATA)
            for (int32_t i = 0; i < syu->FCurHeiBlock->NN; ++i) {
                stations.push_back(double(syu->FCurHeiBlock->DATA[i].lsta1));
                stations.push_back(double(syu->FCurHeiBlock->DATA[i].lsta2));
            }
        stations.insert(stations.end(), syu->FNin.begin(), syu->FNin.end());
        for (double S : stations) {
            if (!(syu->Fssta - kStaHalf < S && S < syu->Festa + kStaHalf))
                continue;
            const int32_t k = syu->GetAraSectionIdx(S);
            if (k < 0)
                continue;
            TTeskXYD x{};
            if (orvSyuXYD1(ara, syu->FCurHeiBlock, S, &x) != 0)
                continue;
            double z = 0;
            if (eg->CalcTinHeight(x.xx, x.yy, z))
                if (!AddPointToGroups(groups, LU_TIN, true, k, S, {x.xx, x.yy, z}))
                    result = -1;
        }
    }
    for (THeader* h = eg->CurHead(); h; h = eg->CurHead()) {
        ++counter;
        if (callPos) {
            if (callPos->IsCancel()) {
                result = -2;
                cancelled = true;
                break;
            }
            callPos->SetPosition(counter);
        }
        if (!eg->IsCalcHeader(modes, h) || (exclude && exclude->count(h->HeaderID))) {
            eg->NextHead();
            continue;
        }
        double rect[4];
        HeaderDRect(h, rect);
        NormalizeDRect(rect);
        rect[0] -= extLen;
        rect[1] -= extLen;
        rect[2] += extLen;
        rect[3] += extLen;
        const int32_t r = CalcHeaderInter(groups, h, rect);
        if (r < 0)
            result = r;
        eg->NextHead();
    }
    if (!cancelled) {
        if (result == 0) {
            for (TMcInterGroupRec& g : groups) {
                g.Sort(true);
                result = std::max(result, g.nIdx);
            }
        } else {
            for (TMcInterGroupRec& g : groups)
                g.nn = g.nIdx;
        }
    }
    return result;
}

int32_t RunCalcAJW(TPlotCtl* plot, TTeskSYU* ara, THeiData* hei, int32_t hidx, double ssta, double esta,
                   const std::vector<double>& nin, TJO_CalcModes modes, const TExcludeIDSet* exclude,
                   double extLen, std::vector<TMcInterGroupRec>& groups, ISetPosition* callPos) {
    TMcCalcAJW_TeskSYU syu;
    TMcCalcAJW_DOV dov;
    TMcCalcAJW calc;
    syu.SetOrvData(ara, hei, hidx, ssta, esta, nin);
    dov.SetDov(plot);
    return calc.Calc(&syu, &dov, modes, exclude, extLen, groups, callPos);
}

// ---------------------------------------------------------------------------
// Line sets.

namespace {

void CalcInterLinesXyd(TPlotCtl* plot, TJO_CalcModes modes, double extLen, TInterLinesXyd& lines,
                       bool showProgress) {
    lines.InitAnsBuf();
    if (showProgress) {
        CalcProgressCreate();
        CalcProgressStart();
    }
    const TScopeRestore freeWindow([on = showProgress] {
        if (on)
            CalcProgressFree();
    });
    for (int32_t n = 0; n < lines.Count(); ++n) {
        TInterLinesRec* line = lines.GetItems(n);
        TExcludeIDSet exclude(line->ExcludeID.begin(), line->ExcludeID.end());
        std::vector<TPointD> pts;
        for (const TPointX& p : line->PntList)
            pts.push_back({p.dX, p.dY});
        TTeskSYU syu;
        std::vector<TTeskSYU_DATA> rows;
        if (!SyuFromPoints(pts, syu, rows))
            continue;
        std::vector<TMcInterGroupRec> groups(line->AnsBuf.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            std::copy(line->AnsBuf[g].LayerGroup.begin(), line->AnsBuf[g].LayerGroup.end(),
                      groups[g].LayerGroup.begin());
            groups[g].nn = -1;
            groups[g].CreateAVLTree();
        }
        ISetPosition* pos = showProgress ? CalcProgressWindow() : nullptr;
        if (pos) {
            CalcProgressSetTitle(kAjwTitle);
        }
        try {
            RunCalcAJW(plot, &syu, nullptr, -1, syu.ssta, syu.esta, {}, modes, &exclude, extLen, groups, pos);
        } catch (...) {
            for (auto& g : groups)
                BrelFreeMem(g.pBuf);
            throw;
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            TInterLinesAnsRec& a = line->AnsBuf[g];
            a.AnsCount = groups[g].nIdx;
            a.AnsXyd = groups[g].pBuf;
            a.IsVertex = groups[g].IsVertex;
            groups[g].FreeAVLTree();
        }
    }
}

} // namespace

void CalcInterLinesHeight(TPlotCtl* plot, TJO_CalcModes modes, TInterLinesXyd& lines, bool showProgress) {
    CalcInterLinesXyd(plot, modes, 0, lines, showProgress);
}

void CalcInterLinesCross(TPlotCtl* plot, TJO_CalcModes modes, double extLen, TInterLinesXyd& lines,
                         bool showProgress) {
    CalcInterLinesXyd(plot, modes, extLen, lines, showProgress);
}

// ---------------------------------------------------------------------------
// Cross sections.

bool TAowLine::SetData(TTeskSYU* orv, double sta, double angle) {
    Valid = false;
    if (!orv || !orv->data || orv->nn <= 0)
        return false;
    TTeskXYD x{};
    if (orvSyuXYD1(orv, nullptr, sta, &x) != 0 || !std::isfinite(x.xc) || !std::isfinite(x.yc))
        return false;
    double dir = angle;
    if (std::isnan(dir))
        dir = nubNormRadd(x.sc + kTwoPi / 4);
    if (!std::isfinite(dir))
        return false;
    LineData[0] = x.xc;
    LineData[1] = x.yc;
    LineData[2] = dir;
    sinsg = std::sin(dir);
    cossg = std::cos(dir);
    LineRec = LineRecInit(x.xc, x.yc, dir, 0);
    Valid = true;
    return true;
}

namespace {

struct TAowSection {
    TAowLine Line;
    bool Enabled = false;
    std::unique_ptr<TInterXYDList> List;
};

// A grid over the boxes of the section segments [dd1, dd2]: a figure can
// give answers in range only to the sections whose box its rectangle meets.
class TSectionGrid {
public:
    void Build(const std::vector<TAowSection>& sections, double dd1, double dd2) {
        FBoxes.assign(sections.size(), {0, 0, 0, 0});
        double ext[4] = {1e300, 1e300, -1e300, -1e300};
        double size = 0;
        int32_t n = 0;
        for (size_t i = 0; i < sections.size(); ++i) {
            if (!sections[i].Enabled)
                continue;
            const TAowLine& L = sections[i].Line;
            double b[4] = {L.LineData[0] + dd1 * L.cossg, L.LineData[1] + dd1 * L.sinsg,
                           L.LineData[0] + dd2 * L.cossg, L.LineData[1] + dd2 * L.sinsg};
            NormalizeDRect(b);
            b[0] -= 1e-6;
            b[1] -= 1e-6;
            b[2] += 1e-6;
            b[3] += 1e-6;
            std::copy(b, b + 4, FBoxes[i].begin());
            ext[0] = std::min(ext[0], b[0]);
            ext[1] = std::min(ext[1], b[1]);
            ext[2] = std::max(ext[2], b[2]);
            ext[3] = std::max(ext[3], b[3]);
            size += std::max(b[2] - b[0], b[3] - b[1]);
            ++n;
        }
        FCells.clear();
        FNx = FNy = 0;
        if (n == 0 || !(ext[2] - ext[0] < 1e15) || !(ext[3] - ext[1] < 1e15))
            return;
        std::copy(ext, ext + 4, FExt);
        const double w = ext[2] - ext[0], h = ext[3] - ext[1];
        double cell = std::max({size / n, w / 512, h / 512, 1e-6});
        FNx = std::max(1, std::min(512, int32_t(w / cell) + 1));
        FNy = std::max(1, std::min(512, int32_t(h / cell) + 1));
        FCx = w / FNx;
        FCy = h / FNy;
        FCells.assign(size_t(FNx) * size_t(FNy), {});
        for (size_t i = 0; i < sections.size(); ++i) {
            if (!sections[i].Enabled)
                continue;
            int32_t x1, y1, x2, y2;
            Range(FBoxes[i].data(), x1, y1, x2, y2);
            for (int32_t y = y1; y <= y2; ++y)
                for (int32_t x = x1; x <= x2; ++x)
                    FCells[size_t(y) * size_t(FNx) + size_t(x)].push_back(int32_t(i));
        }
        FStamp.assign(sections.size(), 0);
    }
    bool Active() const noexcept { return FNx > 0; }
    // False when Query of the rectangle answers nothing for certain (no
    // section box in the cells it covers).
    bool MayMeet(const double r[4]) const noexcept {
        if (!(r[0] <= r[2]) || !(r[1] <= r[3])) // empty or not a number
            return false;
        if (r[2] < FExt[0] || r[0] > FExt[2] || r[3] < FExt[1] || r[1] > FExt[3])
            return false;
        int32_t x1, y1, x2, y2;
        Range(r, x1, y1, x2, y2);
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                if (!FCells[size_t(y) * size_t(FNx) + size_t(x)].empty())
                    return true;
        return false;
    }
    // The sections whose box meets the rectangle, in section order.
    void Query(const double r[4], std::vector<int32_t>& out) {
        out.clear();
        if (!(r[0] <= r[2]) || !(r[1] <= r[3])) // empty or not a number
            return;
        if (r[2] < FExt[0] || r[0] > FExt[2] || r[3] < FExt[1] || r[1] > FExt[3])
            return;
        ++FTick;
        int32_t x1, y1, x2, y2;
        Range(r, x1, y1, x2, y2);
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                for (int32_t i : FCells[size_t(y) * size_t(FNx) + size_t(x)]) {
                    if (FStamp[size_t(i)] == FTick)
                        continue;
                    FStamp[size_t(i)] = FTick;
                    if (DRectsOverlap(r, FBoxes[size_t(i)].data()))
                        out.push_back(i);
                }
        std::sort(out.begin(), out.end());
    }

private:
    void Range(const double r[4], int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const {
        auto cx = [&](double v) {
            const double c = FCx > 0 ? (v - FExt[0]) / FCx : 0;
            return std::clamp(int32_t(std::clamp(c, -1.0, double(FNx))), 0, FNx - 1);
        };
        auto cy = [&](double v) {
            const double c = FCy > 0 ? (v - FExt[1]) / FCy : 0;
            return std::clamp(int32_t(std::clamp(c, -1.0, double(FNy))), 0, FNy - 1);
        };
        x1 = cx(r[0]);
        x2 = cx(r[2]);
        y1 = cy(r[1]);
        y2 = cy(r[3]);
    }
    std::vector<std::array<double, 4>> FBoxes;
    std::vector<std::vector<int32_t>> FCells;
    std::vector<uint32_t> FStamp;
    uint32_t FTick = 0;
    double FExt[4] = {0, 0, 0, 0};
    double FCx = 0, FCy = 0;
    int32_t FNx = 0, FNy = 0;
};

} // namespace

namespace {

// The progress window of a calculation over total figures; with bit 2 of
// showProgress it offers to cancel.
void OpenProgress(int64_t total, int32_t showProgress) {
    CalcProgressCreate();
    CalcProgressSetMax(total);
    CalcProgressSetTitle(kAowTitle);
    if (showProgress & 2)
        CalcProgressShowCancel();
    CalcProgressStart();
}

// A section line of each station of the answer, its list empty.
std::vector<TAowSection> MakeSections(TTeskSYU* orv, TPolyInterXyd& ansObj) {
    std::vector<TAowSection> sections(size_t(ansObj.GetCount()));
    for (size_t i = 0; i < sections.size(); ++i) {
        TPolyInterSection& s = ansObj.Item(int32_t(i));
        sections[i].Line.SetData(orv, s.FSta, s.FDirectionAngle);
        sections[i].List = std::make_unique<TInterXYDList>(true);
        sections[i].Enabled = s.FEnabled && sections[i].Line.Valid;
    }
    return sections;
}

// The surface's heights on the enabled sections: at both ends of the
// range and at the centre line where the range holds it.
void AddTinPoints(TMcCalcAJW_EG& eg, std::vector<TAowSection>& sections, double dd1, double dd2,
                  bool skipZero) {
    const bool range = dd1 != dd2;
    for (TAowSection& s : sections) {
        if (!s.Enabled)
            continue;
        auto tinPoint = [&](double d) {
            const double x = s.Line.LineData[0] + d * s.Line.cossg;
            const double y = s.Line.LineData[1] + d * s.Line.sinsg;
            double z = 0;
            if (eg.CalcTinHeight(x, y, z) && !(skipZero && std::fabs(z) < 1e-6))
                s.List->AddXyd(d, x, y, z);
        };
        if (range) {
            tinPoint(dd1);
            tinPoint(dd2);
        }
        if (!range || (dd1 <= 0 && dd2 >= 0))
            tinPoint(0);
    }
}

// The crossings of a section line with a figure: a polyline's, or an
// alignment's at its stations; 0 when they were found.
int32_t CrossFigure(const TMcInterRec& rec, const TAowLine& L, TMcCrossAnsList& ans) {
    int32_t r = kInterNone;
    if (rec.bPoly) {
        r = LineCrossPolyline(L.LineRec, rec.Ldata, 1024, ans);
    } else if (rec.lpSyu) {
        const uint64_t room = sorvan::StationRoom(rec.lpSyu, rec.lpHei, 6);
        if (room <= (1u << 24)) {
            std::vector<double> st(room);
            double whole[2] = {0, 0};
            double ln[3] = {L.LineData[0], L.LineData[1], L.LineData[2]};
            int32_t n = 0;
            r = orvSyuLine(rec.lpSyu, rec.lpHei, whole, ln, &n, st.data());
            if (r == 0)
                for (int32_t i = 0; i < n && uint64_t(i) < room; ++i) {
                    TTeskXYD x{};
                    if (orvSyuXYD1(rec.lpSyu, rec.lpHei, st[size_t(i)], &x) == 0)
                        ans.push_back({{x.xx, x.yy, 0}, 0, st[size_t(i)]});
                }
        }
    }
    return r;
}

// The points of each section, sorted, into the answer: the mesh line, or
// the runs the surface divides them into for soil layer soilIdx.
void StoreSections(TMcCalcAJW_EG& eg, std::vector<TAowSection>& sections, int32_t soilIdx,
                   TPolyInterXYDListDivider& listDivider, TPolyInterXyd& ansObj) {
    for (size_t i = 0; i < sections.size(); ++i) {
        TAowSection& s = sections[i];
        s.List->Sort();
        TPolyInterSection& sec = ansObj.Item(int32_t(i));
        if (soilIdx < 0) {
            sec.MeshPoly().AddXydList(std::move(s.List), true);
        } else {
            TPolyInterPolyline* soil = soilIdx < sec.GetSoilCount() ? sec.SoilItem(soilIdx) : nullptr;
            const int32_t r = listDivider.Divide(
                s.List, [&eg](double x, double y, double& z) { return eg.CalcTinHeight(x, y, z); });
            if (r == 1 && s.List)
                s.List->ForceClear();
            if (r != 2)
                for (int32_t j = 0; j < listDivider.Count(); ++j) {
                    std::unique_ptr<TInterXYDList> run = listDivider.Take(j);
                    if (soil && run)
                        soil->AddXydList(std::move(run), false);
                }
        }
    }
}

} // namespace

int32_t TMcCalcAOW::Calc(TMcCalcAJW_EG* eg, TTeskSYU* orv, double add1, double add2, int32_t soilIdx,
                         TJO_CalcModes modes, int32_t showProgress, TPolyInterXyd& ansObj) {
    FEG = eg;
    Fdd1 = add1;
    Fdd2 = add2;
    FCalcModes = modes;
    if (Fdd1 > Fdd2)
        std::swap(Fdd1, Fdd2);
    const bool range = Fdd1 != Fdd2;
    int64_t counter = 0;
    const bool progress = showProgress != 0;
    // Counting the figures is a walk of its own: only for the progress.
    const int64_t total = progress ? eg->Count() : 0;
    const TScopeRestore closeWindow([progress] {
        if (progress)
            CalcProgressFree();
    });
    if (progress)
        OpenProgress(total, showProgress);
    TMcPolylineDivider divider;
    TPolyInterXYDListDivider listDivider;
    eg->BeginCalc();
    const TScopeRestore end([eg] { eg->EndCalc(); });
    std::vector<TAowSection> sections = MakeSections(orv, ansObj);
    const bool skipZero = modes.Has(jocmSkipZero);
    if (eg->IsCalcTin(modes))
        AddTinPoints(*eg, sections, Fdd1, Fdd2, skipZero);
    TMcInterRec rec;
    TMcCrossAnsList ans;
    TSectionGrid grid;
    if (range)
        grid.Build(sections, Fdd1, Fdd2);
    std::vector<int32_t> candidates;
    auto calcHeader = [&](THeader* h) {
        if (h->nType == BREL_ORVLINE2R)
            return;
        double rect[4];
        HeaderDRect(h, rect);
        NormalizeDRect(rect);
        bool converted = false, ok = false;
        if (range) {
            if (!grid.Active())
                return;
            grid.Query(rect, candidates);
        } else {
            candidates.resize(sections.size());
            for (size_t i = 0; i < sections.size(); ++i)
                candidates[i] = int32_t(i);
        }
        for (int32_t si : candidates) {
            TAowSection& s = sections[size_t(si)];
            if (!s.Enabled)
                continue;
            const TAowLine& L = s.Line;
            if (!LineMeetsDRect(L.LineData[0], L.LineData[1], L.sinsg, L.cossg, rect))
                continue;
            if (!converted) {
                converted = true;
                ok = InterRecFromFigure(h, rec, false, true);
            }
            if (!ok)
                break;
            ans.clear();
            const int32_t r = CrossFigure(rec, L, ans);
            if (r != 0 || ans.empty())
                continue;
            for (const TMcCrossAns& a : ans) {
                const double d = (a.P.dX - L.LineData[0]) * L.cossg + (a.P.dY - L.LineData[1]) * L.sinsg;
                if (!std::isfinite(d) || (range && (d < Fdd1 || d > Fdd2)))
                    continue;
                const double z = eg->CalcHeaderZ(rec, a.param);
                if (skipZero && std::fabs(z) < 1e-6)
                    continue;
                s.List->AddXyd(d, a.P.dX, a.P.dY, z);
            }
        }
        if (converted)
            rec.Clear();
    };
    // With a range, a figure that the divider keeps whole and whose
    // rectangle misses every section box adds nothing: it is passed over
    // before its visibility and layer are looked up.
    auto missesSections = [&](const THeader* h) {
        if (!range)
            return false;
        if (!grid.Active())
            return true;
        if ((h->nType == BREL_POLYLINE || h->nType == BREL_POLYGON) && h->lpData &&
            static_cast<const TPolyLine*>(h->lpData)->nN > 100)
            return false;
        double rect[4];
        HeaderDRect(h, rect);
        NormalizeDRect(rect);
        return !grid.MayMeet(rect);
    };
    for (THeader* h = eg->CurHead(); h; h = eg->CurHead()) {
        ++counter;
        if (progress) {
            if (ICalcProgressWindow* w = CalcProgressWindow()) {
                if (w->IsCancel())
                    return -1;
                w->SetPosition(counter);
            }
        }
        if (!missesSections(h) && eg->IsCalcHeader(modes, h)) {
            if (divider.Init(h)) {
                for (THeader* p = divider.CurHead(); p; divider.NextHead(), p = divider.CurHead())
                    calcHeader(p);
            } else {
                calcHeader(h);
            }
        }
        eg->NextHead();
    }
    StoreSections(*eg, sections, soilIdx, listDivider, ansObj);
    return 0;
}

int32_t RunCalcAOW(TPlotCtl* plot, const TDwaSoilLayerList* soil, TTeskSYU* orv, double add1, double add2,
                   TJO_CalcModes modes, int32_t showProgress, TPolyInterXyd& ans) {
    TMcCalcAJW_DOV dov;
    TMcCalcAJW_Mesh mesh;
    TMcCalcAOW calc;
    ans.ClearAnsData();
    if (soil)
        ans.SetSoilLayers(soil);
    if (plot) {
        dov.SetDov(plot);
        const int32_t r = calc.Calc(&dov, orv, add1, add2, -1, modes, showProgress, ans);
        if (r < 0)
            return r;
    }
    if (soil)
        for (int i = 0; i < soil->Count(); ++i) {
            const TDwaDelaunayList& l = soil->GetItems(i);
            for (int m = 0; m < l.Count(); ++m) {
                mesh.SetMesh(&l.GetItems(m));
                const int32_t r = calc.Calc(&mesh, orv, add1, add2, i, modes, showProgress, ans);
                if (r < 0)
                    return r;
            }
        }
    ans.AdjustEmptyData();
    return 0;
}

int32_t RunCalcAOWAtStation(TPlotCtl* plot, TTeskSYU* orv, double sta, double add1, double add2,
                            TJO_CalcModes modes, int32_t& count, TInterXYD* xyd) {
    TPolyInterXyd list;
    list.AddRef();
    list.AddSectSta(sta, true);
    RunCalcAOW(plot, nullptr, orv, add1, add2, modes, 0, list);
    const int32_t n = list.GetInterCount(0);
    if (count < n || (n > 0 && !xyd)) {
        count = n;
        return -1;
    }
    for (int32_t j = 0; j < n; ++j) {
        TInterXYD e;
        e.Pnt = list.GetXyd(0, j)->Pnt;
        e.Key = list.Getdd(0, j);
        e.DataIdx = 0;
        std::memcpy(static_cast<void*>(xyd + j), &e, sizeof e);
    }
    return n;
}

} // namespace kel
