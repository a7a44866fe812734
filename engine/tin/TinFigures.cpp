#include "engine/tin/TinFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/FigureRuns.h"
#include "engine/drawing/FreedFigures.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/tin/Contour.h"
#include "engine/tin/LuxFile.h"
#include "platform/sys/KelError.h"

namespace kel {

namespace {

THeader* MakePolyHeader(uint32_t AType, const TPointX* P, int n, bool ARepeatFirst, uint16_t ALayer) {
    auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
    if (!pl)
        throw std::bad_alloc();
    new (pl) TPolyLine();
    const int m = n + (ARepeatFirst ? 1 : 0);
    AllocPolyLine(*pl, m);
    for (int i = 0; i < n; ++i)
        pl->lpPoint[i] = P[i];
    if (ARepeatFirst)
        pl->lpPoint[n] = P[0];
    THeader* h = NewHeader();
    if (!h) {
        FreeFigureData(AType, pl);
        throw std::bad_alloc();
    }
    h->nType = AType;
    h->lpData = pl;
    h->nLayer = ALayer;
    h->nColor = 256;
    h->nAllowZ = 2;
    h->bPlot = true;
    return h;
}

// A triangle's corners as a figure's four points (the first again last).
void FillTriangleCorners(THeader* h, const TFaceLoop* F) {
    TPointX* p = static_cast<TPolyLine*>(h->lpData)->lpPoint;
    for (int i = 0; i < 3; ++i) {
        const dVertex& v = F->Edge(i)->FStart->Vertex;
        p[i] = TPointX(v.x, v.y, v.z);
    }
    p[3] = p[0];
}

// A new figure of a triangle takes its corners and the surface figures'
// attributes.
void FillTriangleFigure(THeader* h, const TFaceLoop* F) {
    FillTriangleCorners(h, F);
    h->nLayer = LU_TIN;
    h->nColor = 256;
    h->nAllowZ = 2;
    h->bPlot = true;
}

void FreeList(std::vector<THeader*>& AList) {
    for (THeader* h : AList)
        FreeHeader(h);
    AList.clear();
}

} // namespace

void MakeTinShapes(TDwaDelaunay& AMesh, std::vector<THeader*>& AList) {
    THalfEdgeTIN& tin = AMesh.Tin();
    const size_t count = tin.TriangleCount();
    // The surface's figures come in runs, as MakePolyHeader would leave each.
    const size_t first = AList.size();
    NewPolyFigures(BREL_POLYGON, 4, count, AList);
    size_t k = first;
    ForEachFaceAhead(tin.Faces(), [&](const TFaceLoop* F) {
        if (F->EdgeCount() != 3)
            return true;
        FillTriangleFigure(AList[k++], F);
        return true;
    });
}

bool AppendHeadersToBlock0(TPlotCtl& APlot, std::vector<THeader*>& AList) {
    TBlock* b = FindBlockByNo(&APlot, 0);
    if (!b) {
        FreeList(AList);
        return false;
    }
    for (THeader* h : AList) {
        // Each figure gets the drawing's next number: undo and selection
        // tell figures apart by it.
        h->HeaderID = APlot.ID_Current++;
        LinkAtChainEnd(b, h);
    }
    NoteChainEdit();
    return true;
}

namespace {

bool PlotAllMeshes(TLuxFile& Lux, TPlotCtl& PlotCtl, std::vector<THeader*>& AList) {
    try {
        for (int i = 0; i < Lux.MeshList().Count(); ++i)
            MakeTinShapes(Lux.MeshList().GetItems(i), AList);
    } catch (...) {
        FreeList(AList);
        throw;
    }
    return AppendHeadersToBlock0(PlotCtl, AList);
}

} // namespace

bool MakeTinPlotHeaders(IBrelInterface* mIF) {
    if (!mIF)
        return false;
    TLuxFile* lux = mIF->GetLux();
    TPlotCtl* plot = mIF->GetPlotCtl();
    if (!lux || !plot)
        return true;
    std::vector<THeader*> list;
    if (PlotAllMeshes(*lux, *plot, list))
        mIF->RegisterFigures(list);
    return true;
}

namespace {

// A figure as MakePolyHeader leaves it for a triangle, apart from its
// heights, number, links and rectangles.
bool IsFreshTinFigure(const THeader* h) {
    return h->nType == BREL_POLYGON && h->nLayer == LU_TIN && h->nColor == 256 && h->nAllowZ == 2 &&
           h->bPlot && h->nAttr == 0 && h->nAlign == 0 && h->nGroupNo == 0 && !h->lpSubHeader &&
           !h->lpParentHeader && !h->bNotFree && h->nSurface == 0 && !h->OrgSxfShape && h->OrgSxfID == 0 &&
           h->SFigLocCount == 0 && !h->SFigLocList && h->lpData &&
           static_cast<const TPolyLine*>(h->lpData)->nN == 4 &&
           static_cast<const TPolyLine*>(h->lpData)->lpPoint;
}

bool SamePlan(const TPointX& p, const dVertex& v) {
    return p.dX == v.x && p.dY == v.y;
}

// Block 0 where no other block holds a surface figure, with its first
// surface figure (null: none) and the figure before that; null otherwise.
// A tail that stands is taken instead of the walk.
TBlock* TinTailOfBlock0(TPlotCtl* plot, THeader*& before, THeader*& first, const TTinTail* tail) {
    before = first = nullptr;
    TBlock* b0 = plot ? FindBlockByNo(plot, 0) : nullptr;
    if (!b0)
        return nullptr;
    if (tail && tail->Stands(*plot) && tail->Block0 == b0) {
        if (tail->Elsewhere)
            return nullptr;
        before = tail->Before;
        first = tail->First;
        return b0;
    }
    bool elsewhere = false;
    for (TBlock* b = plot->lpTopBlock; b && !elsewhere; b = b->lpNext)
        if (b != b0)
            ForEachBlockFigure(b, [&](const THeader* h) { return !(elsewhere = h->nLayer == LU_TIN); });
    if (elsewhere)
        return nullptr;
    ForEachBlockFigure(b0, [&](THeader* h) {
        if (h->nLayer == LU_TIN) {
            first = h;
            return false;
        }
        before = h;
        return true;
    });
    return b0;
}

} // namespace

void TTinTail::Begin(TPlotCtl& APlot) noexcept {
    *this = TTinTail{};
    Block0 = FindBlockByNo(&APlot, 0);
    ChainEdits = ChainEditCount();
    Freed = FreedFigureCount();
}

void TTinTail::End() noexcept {
    Known = Block0 && Walked0 && ChainEdits == ChainEditCount() && Freed == FreedFigureCount();
}

bool TTinTail::Stands(TPlotCtl& APlot) const noexcept {
    if (!Known || !Block0 || Block0 != FindBlockByNo(&APlot, 0) || ChainEdits != ChainEditCount() ||
        Freed != FreedFigureCount())
        return false;
    // The links at the place met, as a check of the counts' word.
    if (First && (First->nLayer != LU_TIN || First->lpParent != Block0))
        return false;
    if (Before && Before->lpNext != First)
        return false;
    return Before || Block0->lpTop == First;
}

bool RenewTinPlotHeights(IBrelInterface* mIF, const TTinTail* ATail) {
    TLuxFile* lux = mIF ? mIF->GetLux() : nullptr;
    TPlotCtl* plot = mIF ? mIF->GetPlotCtl() : nullptr;
    // The surface figures: the tail of block 0 from its first one.
    THeader *before = nullptr, *first = nullptr;
    TBlock* b0 = lux ? TinTailOfBlock0(plot, before, first, ATail) : nullptr;
    if (!b0)
        return false;
    // One pass: each figure is checked against its face and then takes its
    // heights and number. A mismatch stops the pass with the drawing's next
    // number as it was; the heights written by then are on figures the
    // caller's rebuild renews or frees, so the result is that of a rebuild
    // alone.
    const uint32_t idBefore = plot->ID_Current;
    bool current = false;
    THeader* h = first;
    for (int32_t i = 0; i < lux->MeshList().Count(); ++i) {
        const bool same =
            ForEachFaceAhead(lux->MeshList().GetItems(i).Tin().Faces(), [&](const TFaceLoop* F) {
                if (F->EdgeCount() != 3)
                    return true;
                if (!h || !IsFreshTinFigure(h))
                    return false;
                TPointX* p = static_cast<TPolyLine*>(h->lpData)->lpPoint;
                const dVertex& v0 = F->Edge(0)->FStart->Vertex;
                const dVertex& v1 = F->Edge(1)->FStart->Vertex;
                const dVertex& v2 = F->Edge(2)->FStart->Vertex;
                if (!SamePlan(p[0], v0) || !SamePlan(p[1], v1) || !SamePlan(p[2], v2) || !SamePlan(p[3], v0))
                    return false;
                p[0].dZ = v0.z;
                p[1].dZ = v1.z;
                p[2].dZ = v2.z;
                p[3].dZ = v0.z;
                h->HeaderID = plot->ID_Current++;
                h->PlotID = 0;
                current = current || b0->lpCurrent == h;
                h = h->lpNext;
                return true;
            });
        if (!same) {
            plot->ID_Current = idBefore;
            return false;
        }
    }
    if (h || !first) {
        plot->ID_Current = idBefore;
        return false;
    }
    // The removal of the old figures would have left the block's current
    // figure on the one before them.
    if (current)
        b0->lpCurrent = before;
    // Rectangles and the area index stand: the plan is unchanged.
    return true;
}

bool CollectTinTail(IBrelInterface* mIF, std::vector<THeader*>& AFigures, THeader*& ABefore,
                    const TTinTail* ATail) {
    AFigures.clear();
    THeader* h = nullptr;
    if (!mIF || !mIF->GetLux() || !TinTailOfBlock0(mIF->GetPlotCtl(), ABefore, h, ATail))
        return false;
    bool fresh = true;
    ForEachChainFigure(h, [&](THeader* f) {
        if (!(fresh = IsFreshTinFigure(f)))
            return false;
        AFigures.push_back(f);
        return true;
    });
    if (!fresh)
        AFigures.clear();
    return !AFigures.empty();
}

void RenewTinPlotFigures(IBrelInterface* mIF, const std::vector<THeader*>& AOld, THeader* ABefore,
                         std::vector<THeader*>& AList, std::vector<THeader*>* ASpare) {
    AList.clear();
    TLuxFile& lux = *mIF->GetLux();
    TPlotCtl& plot = *mIF->GetPlotCtl();
    TBlock* b0 = AOld.front()->lpParent;
    size_t faces = 0;
    for (int32_t i = 0; i < lux.MeshList().Count(); ++i)
        faces += lux.MeshList().GetItems(i).Tin().TriangleCount();
    // The figures beyond the old ones first: nothing has changed when
    // their allocation fails.
    AList.reserve(faces);
    std::vector<THeader*> extra;
    if (faces > AOld.size())
        NewPolyFigures(BREL_POLYGON, 4, faces - AOld.size(), extra);
    THeader* const before = ABefore;
    // Whether the block's current figure is an old one, seen as each is
    // met.
    const THeader* const current = b0->lpCurrent;
    bool currentOld = false;
    // Each figure afresh, as a new one is made: zeroed apart from its
    // record, then the face's corners, the attributes and the next number.
    // An old figure's header is written whole from one made here once (a
    // fixed-size copy, where a zeroing of each costs more than the copy).
    THeader fresh;
    std::memset(static_cast<void*>(&fresh), 0, sizeof(THeader));
    fresh.nType = BREL_POLYGON;
    fresh.nLayer = LU_TIN;
    fresh.nColor = 256;
    fresh.nAllowZ = 2;
    fresh.bPlot = true;
    fresh.lpParent = b0;
    THeader* last = before;
    size_t k = 0;
    for (int32_t i = 0; i < lux.MeshList().Count(); ++i)
        ForEachFaceAhead(lux.MeshList().GetItems(i).Tin().Faces(), [&](const TFaceLoop* F) {
            if (F->EdgeCount() != 3)
                return true;
            THeader* h = k < AOld.size() ? AOld[k] : extra[k - AOld.size()];
            ++k;
            if (k <= AOld.size()) {
                currentOld = currentOld || h == current;
                fresh.lpData = h->lpData;
                fresh.HeaderID = plot.ID_Current++;
                std::memcpy(static_cast<void*>(h), &fresh, sizeof(THeader));
                FillTriangleCorners(h, F);
            } else {
                FillTriangleFigure(h, F);
                h->HeaderID = plot.ID_Current++;
                h->lpParent = b0;
                h->lpNext = nullptr;
            }
            (last ? last->lpNext : b0->lpTop) = h;
            last = h;
            AList.push_back(h);
            return true;
        });
    (last ? last->lpNext : b0->lpTop) = nullptr;
    b0->lpLast = last;
    NoteChainEdit();
    for (size_t j = faces; j < AOld.size() && !currentOld; ++j)
        currentOld = AOld[j] == current;
    // The removal of the old figures would have left the block's current
    // figure on the one before them.
    if (currentOld)
        b0->lpCurrent = before;
    // Old figures beyond the new faces go (or to the caller).
    if (ASpare)
        ASpare->clear();
    for (size_t j = faces; j < AOld.size(); ++j) {
        if (ASpare)
            ASpare->push_back(AOld[j]);
        else
            FreeHeader(AOld[j]);
    }
}

bool PlotMeshesToDrawing(TLuxFile& Lux, TPlotCtl& PlotCtl) {
    std::vector<THeader*> list;
    PlotAllMeshes(Lux, PlotCtl, list);
    return true;
}

int RemoveLayerFigures(TPlotCtl& APlot, std::initializer_list<int> ALayers) {
    int n = 0;
    for (TBlock* b = APlot.lpTopBlock; b; b = b->lpNext) {
        THeader* prev = nullptr;
        for (THeader* h = b->lpTop; h;) {
            THeader* next = h->lpNext;
            bool hit = false;
            for (int l : ALayers)
                hit = hit || h->nLayer == l;
            if (hit) {
                (prev ? prev->lpNext : b->lpTop) = next;
                if (b->lpLast == h)
                    b->lpLast = prev;
                if (b->lpCurrent == h)
                    b->lpCurrent = prev;
                NoteChainEdit();
                FreeHeader(h);
                ++n;
            } else {
                prev = h;
            }
            h = next;
        }
    }
    return n;
}

bool HasLayerFigure(const TPlotCtl& APlot, std::initializer_list<int> ALayers) {
    for (const TBlock* b = APlot.lpTopBlock; b; b = b->lpNext)
        for (const THeader* h = b->lpTop; h; h = h->lpNext)
            for (int l : ALayers)
                if (h->nLayer == l)
                    return true;
    return false;
}

void ClearTinPlotHeaders(TPlotCtl& PlotCtl) {
    RemoveLayerFigures(PlotCtl, {LU_TIN});
    PlotCtl.nRangeFlg = 0;
}

void ClearTinPlotHeaders(IBrelInterface* mIF) {
    if (!mIF || !mIF->GetPlotCtl())
        return;
    ClearTinPlotHeaders(*mIF->GetPlotCtl());
    mIF->UpdateDRect();
}

void ClearTin(IBrelInterface* mIF) {
    if (!mIF)
        return;
    if (TLuxFile* lux = mIF->GetLux()) {
        lux->MeshList().Clear();
        lux->SoilList().Clear();
    }
    ClearTinPlotHeaders(mIF);
}

bool HasTinData(IBrelInterface* mIF) {
    if (!mIF)
        return false;
    TLuxFile* lux = mIF->GetLux();
    if (lux && lux->MeshList().Count() > 0)
        return true;
    TPlotCtl* plot = mIF->GetPlotCtl();
    return plot && HasLayerFigure(*plot, {LU_TIN});
}

bool IsPitchMultiple(double Value, double Pitch) {
    const double a = std::floor(std::fabs(Value) * 1000 + 0.5);
    const double b = std::floor(std::fabs(Pitch) * 1000 + 0.5);
    if (!(b >= 1) || !std::isfinite(a) || !std::isfinite(b))
        return false;
    return std::fmod(a, b) == 0;
}

namespace {

// The height with up to 3 decimals, trailing zeros removed.
std::string HeightText(double z) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", z);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return s;
}

} // namespace

void MakeContourHeaders(IBrelInterface* mIF) {
    if (!mIF)
        return;
    TLuxFile* lux = mIF->GetLux();
    TPlotCtl* plot = mIF->GetPlotCtl();
    if (!lux || !plot)
        return;
    const TMakeContourInfo_Rec info = lux->MakeContourInfo().Rec;
    std::vector<THeader*> lines, labels;
    try {
        for (int i = 0; i < lux->MeshList().Count(); ++i) {
            TDwaContour c;
            c.MakeContour(lux->MeshList().GetItems(i), info.PitS, 3, 0.1);
            for (const auto& pl : c.ContourList()) {
                if (pl.size() < 2)
                    continue;
                const double z = pl.front().dZ;
                if (info.RangeFlg && info.MinZ != info.MaxZ && (z < info.MinZ || z > info.MaxZ))
                    continue;
                const bool main = IsPitchMultiple(z, info.PitK);
                lines.push_back(MakePolyHeader(BREL_POLYLINE, pl.data(), int(pl.size()), false,
                                               main ? LU_HICN : LU_LWCN));
                if (info.IsPlotZ && info.MojiSize != 0) {
                    THeader* t = mIF->MakeText(pl.front().dX, pl.front().dY, M_PI / 2, info.MojiSize,
                                               kAngleModeNoneXTurn, AnsiString(HeightText(z)), 21, 0, 0);
                    if (!t)
                        throw std::bad_alloc();
                    t->nAllowZ = 2;
                    t->nLayer = main ? LU_HICN_HTXT : LU_LWCN_HTXT;
                    t->bPlot = true;
                    t->nColor = 256;
                    labels.push_back(t);
                }
            }
        }
    } catch (...) {
        FreeList(lines);
        throw;
    }
    if (AppendHeadersToBlock0(*plot, lines))
        mIF->RegisterFigures(lines);
    mIF->RegisterFigures(labels);
}

void ClearContourHeaders(IBrelInterface* mIF) {
    if (!mIF || !mIF->GetPlotCtl())
        return;
    RemoveLayerFigures(*mIF->GetPlotCtl(), {LU_HICN_HTXT, LU_LWCN_HTXT, LU_HICN, LU_LWCN});
}

bool HasContourHeaders(IBrelInterface* mIF) {
    return mIF && mIF->GetPlotCtl() && HasLayerFigure(*mIF->GetPlotCtl(), {LU_HICN, LU_LWCN});
}

void DeletePhotoHeader(IBrelInterface* mIF, int Index) {
    if (!mIF || !mIF->GetPlotCtl() || Index < 0)
        return;
    int k = 0;
    for (TBlock* b = mIF->GetPlotCtl()->lpTopBlock; b; b = b->lpNext) {
        THeader* prev = nullptr;
        for (THeader* h = b->lpTop; h; prev = h, h = h->lpNext) {
            if (h->nType != BREL_DIBDATA)
                continue;
            if (k++ != Index)
                continue;
            (prev ? prev->lpNext : b->lpTop) = h->lpNext;
            if (b->lpLast == h)
                b->lpLast = prev;
            if (b->lpCurrent == h)
                b->lpCurrent = prev;
            NoteChainEdit();
            FreeHeader(h);
            return;
        }
    }
}

bool HasPhotoHeader(IBrelInterface* mIF) {
    if (!mIF || !mIF->GetPlotCtl())
        return false;
    for (const TBlock* b = mIF->GetPlotCtl()->lpTopBlock; b; b = b->lpNext)
        for (const THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_DIBDATA)
                return true;
    return false;
}

} // namespace kel
