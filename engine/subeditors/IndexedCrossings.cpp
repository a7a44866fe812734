/*
 * Answers the crossings of each polyline in a set by running the ordinary crossing calculation
 * over a short list of nearby figures. A grid of widened figure rectangles is built once per call;
 * every polyline then queries it with its bounding box and gets candidates in drawing order. A
 * list source feeds these to the calculator while passing height and mode questions to the
 * drawing's own source. The finished answer buffers are handed over to the line set.
 */
#include "engine/subeditors/IndexedCrossings.h"

#include "core/records/TeskSyu.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/drawing/InterLinesXyd.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kel {

namespace {

// The figures of a list, in order, answering like the drawing's source.
class TListSource final : public TMcCalcAJW_EG {
public:
    // The list is held by reference, so it must outlive the source and stay unchanged while a
    // calculation walks it.
    TListSource(TPlotCtl* plot, const std::vector<THeader*>& list) : FList(list) { FDov.SetDov(plot); }
    int32_t Count() override { return int32_t(FList.size()); }
    // A null header marks the end of the walk.
    THeader* CurHead() override { return FPos < FList.size() ? FList[FPos] : nullptr; }
    void NextHead() override { ++FPos; }
    void BeginCalc() override { FPos = 0; }
    void EndCalc() override {}
    bool IsCalcTin(TJO_CalcModes modes) override { return FDov.IsCalcTin(modes); }
    bool IsCalcHeader(TJO_CalcModes modes, THeader* h) override { return FDov.IsCalcHeader(modes, h); }
    bool CalcTinHeight(double x, double y, double& z) override { return FDov.CalcTinHeight(x, y, z); }
    double CalcHeaderZ(const TMcInterRec& rec, double ansL) override { return FDov.CalcHeaderZ(rec, ansL); }
    uint32_t HeightVersion() override { return FDov.HeightVersion(); }

private:
    const std::vector<THeader*>& FList;
    size_t FPos = 0;
    TMcCalcAJW_DOV FDov;
};

// Figures and Rects run in parallel, and the cells store indices into them. A figure is entered in
// each cell its rectangle touches, so one index can turn up several times in a query.
struct TFigureGrid {
    std::vector<THeader*> Figures;
    std::vector<std::array<double, 4>> Rects;
    double X0 = 0, Y0 = 0, Cell = 1;
    int32_t NX = 1, NY = 1;
    std::vector<std::vector<int32_t>> Cells;

    void Build(TPlotCtl* plot, double widen) {
        TDwaHeaderEnumerator en;
        en.Init(plot, false, nullptr);
        double ext[4] = {1e300, 1e300, -1e300, -1e300};
        for (; en.Header(); en.NextHeader()) {
            THeader* h = en.Header();
            double r[4];
            HeaderDRect(h, r);
            NormalizeDRect(r);
            // The margin is put on the figures here, so query boxes are passed in unwidened.
            r[0] -= widen, r[1] -= widen, r[2] += widen, r[3] += widen;
            Figures.push_back(h);
            Rects.push_back({r[0], r[1], r[2], r[3]});
            // Rectangles with NaN or infinite edges are kept out of the extent, since an infinite
            // edge would make the cell size useless.
            if (std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]) && std::isfinite(r[3])) {
                ext[0] = std::min(ext[0], r[0]);
                ext[1] = std::min(ext[1], r[1]);
                ext[2] = std::max(ext[2], r[2]);
                ext[3] = std::max(ext[3], r[3]);
            }
        }
        if (Figures.empty() || !(ext[2] >= ext[0]))
            return;
        const double w = std::max(ext[2] - ext[0], 1e-9), hgt = std::max(ext[3] - ext[1], 1e-9);
        // Aims at about one cell per figure in a square drawing, with rows following the aspect
        // ratio. For 10000 figures on 2000 by 1000, side is 100, giving 100 columns, 50 rows and
        // cells of 20 by 20.
        const double side = std::max(1.0, std::sqrt(double(Figures.size())));
        NX = std::clamp(int32_t(side), 1, 2048);
        NY = std::clamp(int32_t(side * hgt / w), 1, 2048);
        X0 = ext[0];
        Y0 = ext[1];
        CellW = w / NX;
        CellH = hgt / NY;
        Cells.assign(size_t(NX) * size_t(NY), {});
        for (size_t i = 0; i < Figures.size(); ++i) {
            const auto& r = Rects[i];
            if (!(std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]) && std::isfinite(r[3]))) {
                Unplaced.push_back(int32_t(i));
                continue;
            }
            const int32_t x1 = ColX(r[0]), x2 = ColX(r[2]), y1 = RowY(r[1]), y2 = RowY(r[3]);
            // Limits the index copies one figure can cost. A rectangle over 70 by 60 cells would
            // need 4200 entries, so it goes to Unplaced instead.
            if (int64_t(x2 - x1 + 1) * int64_t(y2 - y1 + 1) > 4096) {
                Unplaced.push_back(int32_t(i)); // a large figure is asked by every polyline
                continue;
            }
            for (int32_t y = y1; y <= y2; ++y)
                for (int32_t x = x1; x <= x2; ++x)
                    Cells[size_t(y) * size_t(NX) + size_t(x)].push_back(int32_t(i));
        }
    }
    // Positions outside the extent go to the border cells, column -3 becoming 0 for example. This
    // may offer extra figures, which the rectangle test in Query drops.
    int32_t ColX(double x) const { return std::clamp(int32_t(std::floor((x - X0) / CellW)), 0, NX - 1); }
    int32_t RowY(double y) const { return std::clamp(int32_t(std::floor((y - Y0) / CellH)), 0, NY - 1); }

    // The figures whose rectangle meets r, in the drawing's order.
    void Query(const double r[4], std::vector<THeader*>& out, std::vector<uint32_t>& seen,
               uint32_t stamp) const {
        std::vector<int32_t> idx;
        auto take = [&](int32_t i) {
            // The stamp marks figures already examined in this query, so seen needs no clearing
            // between queries. Each query must therefore bring a stamp not used before with the
            // same array.
            if (seen[size_t(i)] == stamp)
                return;
            seen[size_t(i)] = stamp;
            const auto& f = Rects[size_t(i)];
            // NaN rectangles are never excluded.
            if (f[2] < r[0] || f[0] > r[2] || f[3] < r[1] || f[1] > r[3])
                return;
            idx.push_back(i);
        };
        for (int32_t i : Unplaced)
            take(i);
        if (!Cells.empty()) {
            const int32_t x1 = ColX(r[0]), x2 = ColX(r[2]), y1 = RowY(r[1]), y2 = RowY(r[3]);
            for (int32_t y = y1; y <= y2; ++y)
                for (int32_t x = x1; x <= x2; ++x)
                    for (int32_t i : Cells[size_t(y) * size_t(NX) + size_t(x)])
                        take(i);
        }
        // Cells are visited row by row, which mixes the figures. Indices were given in enumeration
        // order, so sorting them restores the drawing's order.
        std::sort(idx.begin(), idx.end());
        out.clear();
        for (int32_t i : idx)
            out.push_back(Figures[size_t(i)]);
    }
    double CellW = 1, CellH = 1;
    std::vector<int32_t> Unplaced;
};

} // namespace

void CalcInterLinesCrossIndexed(TPlotCtl* plot, TJO_CalcModes modes, double extLen, TInterLinesXyd& lines) {
    lines.InitAnsBuf();
    if (!plot)
        return;
    TFigureGrid grid;
    // A negative extension does not shrink the rectangles, and the small extra margin keeps
    // figures that merely touch. With extLen 5, a figure starting at x = 14 is widened to 8.999
    // and meets a polyline ending at x = 10; with extLen 0 it would not.
    grid.Build(plot, std::max(extLen, 0.0) + 1e-3);
    std::vector<uint32_t> seen(grid.Figures.size(), 0);
    std::vector<THeader*> cand;
    for (int32_t n = 0; n < lines.Count(); ++n) {
        TInterLinesRec* line = lines.GetItems(n);
        TExcludeIDSet exclude(line->ExcludeID.begin(), line->ExcludeID.end());
        std::vector<TPointD> pts;
        double box[4] = {1e300, 1e300, -1e300, -1e300};
        for (const TPointX& p : line->PntList) {
            pts.push_back({p.dX, p.dY});
            box[0] = std::min(box[0], p.dX);
            box[1] = std::min(box[1], p.dY);
            box[2] = std::max(box[2], p.dX);
            box[3] = std::max(box[3], p.dY);
        }
        TTeskSYU syu;
        std::vector<TTeskSYU_DATA> rows;
        // A polyline that cannot be converted is skipped, but n still advances, so the answers
        // stay matched to their lines.
        if (!SyuFromPoints(pts, syu, rows))
            continue;
        // Stamps begin at 1 because 0 in seen means never examined.
        grid.Query(box, cand, seen, uint32_t(n) + 1);
        // One group per answer buffer of the line, in the same order; the copy back below relies
        // on this pairing.
        std::vector<TMcInterGroupRec> groups(line->AnsBuf.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            std::copy(line->AnsBuf[g].LayerGroup.begin(), line->AnsBuf[g].LayerGroup.end(),
                      groups[g].LayerGroup.begin());
            groups[g].nn = -1;
            groups[g].CreateAVLTree();
        }
        TListSource src(plot, cand);
        TMcCalcAJW_TeskSYU s;
        s.SetOrvData(&syu, nullptr, -1, syu.ssta, syu.esta, {});
        TMcCalcAJW calc;
        try {
            calc.Calc(&s, &src, modes, &exclude, extLen, groups, nullptr);
        } catch (...) {
            // Until Calc returns, the result buffers belong to these local groups and no line has
            // taken them, so they are released before the exception goes on.
            for (auto& g : groups)
                BrelFreeMem(g.pBuf);
            throw;
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            TInterLinesAnsRec& a = line->AnsBuf[g];
            a.AnsCount = groups[g].nIdx;
            // The line takes over the buffer itself, without a copy, so pBuf must not be freed
            // here; only the tree is released.
            a.AnsXyd = groups[g].pBuf;
            a.IsVertex = groups[g].IsVertex;
            groups[g].FreeAVLTree();
        }
    }
}

} // namespace kel
