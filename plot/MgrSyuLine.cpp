// Main lines: an alignment drawn between two stations through all its
// elements as one patterned line, optionally along an offset-line block,
// with radius lines, arrowheads and main-point marks.
#include "plot/internal/MgrDraw.h"

#include "core/records/SyuElement.h"
#include "platform/sys/CBoundary.h"

#include <cstring>

namespace kel::mgr {

// Draws an alignment between two stations by sampling its elements into points and drawing them as
// joined polylines. mgrSyuLineEx copies the rows, limits the station range and feeds TMainLine,
// either element by element or cut by offset rows. Piece gathers points and remembers the first
// and last piece, Flush draws what has been gathered, and Arrowheads reads the remembered pieces
// and so has to come after them. The flags are 1 for radius lines, 2 for arrowheads and 4 for
// marks, and the three shorter entries pass fixed combinations of them.
TSyuPointArray::TSyuPointArray() : FCapacity(1000), FCount(0), FData(1000, TMgrPointX{0, 0, 0}) {}

void TSyuPointArray::Append(const TMgrPointX* pts, int n) {
    if (!pts || n <= 0)
        return;
    // At least one free record always remains.
    bool grew = false;
    // The test is >=, so 990 points plus 10 grow the capacity from 1000 to 2000. FData must have
    // FCapacity records before the copy below, which writes without a check.
    while (FCount + n >= FCapacity) {
        FCapacity += 1000;
        grew = true;
    }
    if (grew)
        FData.resize(static_cast<std::size_t>(FCapacity), TMgrPointX{0, 0, 0});
    std::memcpy(FData.data() + FCount, pts, sizeof(TMgrPointX) * static_cast<std::size_t>(n));
    FCount += n;
}

void TSyuPointArray::RemoveNearDuplicates() {
    // One pass: a kept point is replaced by its successor while the two are
    // closer than 1e-6, so the last point of a run survives. Linear even
    // when most points coincide.
    if (FCount < 2)
        return;
    const std::size_t n = static_cast<std::size_t>(FCount);
    std::size_t kept = 0;
    for (std::size_t j = 1; j < n; ++j) {
        const TMgrPointX& a = FData[kept];
        const TMgrPointX& b = FData[j];
        // The negated test keeps a point whose distance is NaN. With x at 0, 4e-7, 8e-7 and 1 the
        // result is 8e-7 and 1, since b overwrites the kept point when it is near.
        if (!(std::hypot(b.X - a.X, b.Y - a.Y) < 1e-6))
            ++kept;
        FData[kept] = b;
    }
    ++kept;
    std::fill(FData.begin() + static_cast<std::ptrdiff_t>(kept),
              FData.begin() + static_cast<std::ptrdiff_t>(n), TMgrPointX{0, 0, 0});
    FCount = static_cast<int>(kept);
}

namespace {

// Serves both as a station tolerance at the end of the range and as a coordinate tolerance between
// neighbouring elements.
constexpr double kStaTol = 1e-5;
constexpr std::int32_t kEndMark = 0xFFFF;

// One drawn piece, remembered for the arrowheads.
struct TPiece {
    TSENKEId e{};
    THEIKOUd o{};
    bool hasOffset = false;
    // Distances from the element's start in the direction of rising stations; Arrowheads applies
    // the sign of the element's length.
    double from = 0, to = 0;
};

TLINEPTN FreshPattern() noexcept {
    TLINEPTN p{};
    p.nCnt = -1;
    p.nIdx = -1;
    return p;
}

class TMainLine {
public:
    TMainLine(TMgrCtrl* c, std::vector<TTeskSYU_DATA> rows) : FC(c), FRows(std::move(rows)) {}

    // Gathers points without drawing them. from and to are distances from the start of element i,
    // and o is copied, as the caller's record lives for one loop round.
    void Piece(std::size_t i, const THEIKOUd* o, double from, double to) {
        const TSENKEId e = SyuRowElement(FRows[i]);
        const auto pts = SampleElement(FC, e, o, 0, from, to);
        FPoints.Append(pts.data(), static_cast<int>(pts.size()));
        TPiece p;
        p.e = e;
        if (o) {
            p.o = *o;
            p.hasOffset = true;
        }
        p.from = from;
        p.to = to;
        if (!FHaveFirst) {
            FFirst = p;
            FHaveFirst = true;
        }
        FLast = p;
    }

    // Draws the points gathered so far as one polyline, so that wide lines
    // get mitred joints where elements meet at an angle. One pattern state
    // serves every polyline of the call: the dash phase runs on across the
    // joints and across the breaks between offset rows.
    void Flush() {
        // Neighbouring elements can both supply their common point, so repeats are removed before
        // the count decides whether there is a line.
        FPoints.RemoveNearDuplicates();
        if (FPoints.Count() >= 2)
            mgrPolyline_Ptn(FC, FPoints.Count(), FPoints.Data(), &FPattern, 0);
        FPoints.Clear();
    }

    void Arrowheads() {
        if (!FHaveFirst)
            return;
        const std::int32_t am = ElementAxisMode(FC);
        const auto at = [&](const TPiece& p, double s, double& x, double& y, double& d) {
            const double g = p.e.len >= 0 ? 1.0 : -1.0;
            nubSenkeiXYD2d(am, &p.e, p.hasOffset ? &p.o : nullptr, g * s, &x, &y, &d);
        };
        double x = 0, y = 0, d = 0;
        if (FC->nArrowVisible[0] == 1) {
            at(FFirst, FFirst.from, x, y, d);
            // Turned by half a circle, so that the first arrowhead points away from the line.
            DrawArrowHead(FC, x, y, d + kPi);
        }
        if (FC->nArrowVisible[1] == 1) {
            at(FLast, FLast.to, x, y, d);
            DrawArrowHead(FC, x, y, d);
        }
    }

    const std::vector<TTeskSYU_DATA>& Rows() const noexcept { return FRows; }

private:
    TMgrCtrl* FC;
    std::vector<TTeskSYU_DATA> FRows;
    TSyuPointArray FPoints;
    TLINEPTN FPattern = FreshPattern();
    TPiece FFirst, FLast;
    bool FHaveFirst = false;
};

void DrawWithoutOffset(TMainLine& ml, double st, double en) {
    const auto& rows = ml.Rows();
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        // Row i + 1 supplies the end station of element i, so n rows make n - 1 elements. Leaving
        // the loop at the first start beyond en relies on rising stations.
        if (rows[i + 1].sta < st)
            continue;
        if (rows[i].sta > en)
            break;
        if (std::fabs(rows[i].len) < 1e-8)
            continue;
        const double sta = rows[i].sta, next = rows[i + 1].sta;
        // For an element from 100 to 150 and a range from 120 to 200 this passes 20 and 50.
        ml.Piece(i, nullptr, std::max(st, sta) - sta, std::min(en, next) - sta);
    }
    ml.Flush();
}

void DrawWithOffset(TMainLine& ml, const std::vector<TTeskHEI_DATA>& items, double st, double en) {
    const auto& rows = ml.Rows();
    const std::size_t nElem = rows.size() - 1;
    bool havePrev = false;
    double prevEnd = 0;
    for (const TTeskHEI_DATA& h : items) {
        const double l1 = h.lsta1, l2 = h.lsta2, d1 = h.d1, d2 = h.d2;
        if (l2 < st)
            continue;
        if (l1 > en)
            break;
        // Offset rows that meet exactly stay in one polyline, even where the offset jumps; a gap
        // or overlap starts a new one.
        if (havePrev && l1 != prevEnd)
            ml.Flush();
        havePrev = true;
        prevEnd = l2;
        const double ps = std::max(st, l1), pe = std::min(en, l2);
        // The elements covering [ps, pe].
        std::size_t first = nElem;
        // An element ending exactly at ps is passed over: with ends at 100 and 200, ps = 100 picks
        // the second.
        for (std::size_t i = 0; i < nElem; ++i)
            if (rows[i + 1].sta > ps) {
                first = i;
                break;
            }
        if (first == nElem)
            continue;
        std::size_t last = first;
        while (last + 1 < nElem && rows[last + 1].sta > ps && rows[last + 1].sta < pe)
            ++last;
        for (std::size_t j = first; j <= last; ++j) {
            const TTeskSYU_DATA& r = rows[j];
            const double g = r.len >= 0 ? 1.0 : -1.0;
            THEIKOUd o{};
            // The row's own ends are given relative to the element's start, so d1 and d2 stay tied
            // to them where the row spans several elements. A row from 0 to 100 on an element
            // starting at 40 gives -40 and 60.
            o.SetData(g * (l1 - r.sta), d1, g * (l2 - r.sta), d2);
            o.KfkMode = 0;
            const double len = std::fabs(r.len);
            double from = 0, to = len;
            if (j == first)
                from = ps - r.sta;
            if (j == last)
                to = pe - r.sta;
            if (j == first && j != last)
                to = len;
            // Elements of almost no length are left out between the first and the last; those two
            // are not tested.
            if (j != first && j != last && len < 1e-8)
                continue;
            ml.Piece(j, &o, from, to);
        }
    }
    ml.Flush();
}

} // namespace

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

void mgrSyuLineEx(TMgrCtrl* ctl, const TTeskSYU* syu, const TTeskHEI_BLOCK* hei, double startSta,
                  double endSta, std::int32_t flags) {
    kel::CBoundaryVoid([&] {
        if (!ctl || !syu)
            return;
        const std::int32_t nn = syu->nn;
        TTeskSYU_DATA* data = nullptr;
        // Copies the pointer by its bytes, which works whatever the alignment of the field in the
        // record.
        std::memcpy(&data, reinterpret_cast<const char*>(syu) + offsetof(TTeskSYU, data), sizeof data);
        if (nn <= 0 || !data)
            return;
        std::vector<TTeskSYU_DATA> rows(static_cast<std::size_t>(nn));
        std::memcpy(rows.data(), data, sizeof(TTeskSYU_DATA) * rows.size());

        std::vector<TTeskHEI_DATA> items;
        if (hei && hei->NN > 0) {
            TTeskHEI_DATA* hd = nullptr;
            std::memcpy(&hd, reinterpret_cast<const char*>(hei) + offsetof(TTeskHEI_BLOCK, DATA), sizeof hd);
            if (hd) {
                items.resize(static_cast<std::size_t>(hei->NN));
                std::memcpy(items.data(), hd, sizeof(TTeskHEI_DATA) * items.size());
            }
        }
        const bool withOffset = !items.empty();

        double st = startSta, en = endSta;
        const double ssta = syu->ssta, esta = syu->esta;
        // Equal stations ask for the whole alignment; other ranges are cut to its ends below.
        if (st == en) {
            st = ssta;
            en = esta;
        }
        st = std::max(st, ssta);
        en = std::min(en, esta);

        // Radius lines only without any offset block; a block without rows
        // still counts as one.
        if ((flags & 1) && !hei && !ExtentMode(ctl)) {
            for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
                const TTeskSYU_DATA& r = rows[i];
                if (st > rows[i + 1].sta)
                    continue;
                if (r.sta > en)
                    break;
                if (st <= r.sta && r.sr != 0)
                    mgrLine(ctl, r.x1, r.y1, r.xm1, r.ym1);
                // The slack of 1 lets an end radius appear when the range stops just short: for an
                // element ending at 100, en = 99.5 draws it and 98.5 does not.
                if (en + 1 >= r.sta + std::fabs(r.len) && r.er != 0)
                    mgrLine(ctl, r.x2, r.y2, r.xm2, r.ym2);
            }
        }

        TMainLine ml(ctl, rows);
        if (withOffset)
            DrawWithOffset(ml, items, st, en);
        else
            DrawWithoutOffset(ml, st, en);
        if (flags & 2)
            ml.Arrowheads();

        if ((flags & 4) && !withOffset) {
            const std::uint32_t bk = ctl->lBkColor;
            // The marks are plotted with the background set to the line colour, and the earlier
            // background is put back afterwards.
            ctl->lBkColor = ctl->lColor;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const TTeskSYU_DATA& r = rows[i];
                if (!(st <= r.sta && r.sta <= en + kStaTol))
                    continue;
                mgrPlotPoint(ctl, r.x1, r.y1, 0.8, 1);
                if (i == 0)
                    mgrPlotPoint(ctl, r.x1, r.y1, 2, 0);
                // An element's end gets a mark of its own when the next element starts elsewhere,
                // more than kStaTol away in x or y; a joined end is left to the mark of the next
                // start.
                if (i + 1 < rows.size() && r.curve != kEndMark) {
                    const TTeskSYU_DATA& n = rows[i + 1];
                    if (std::fabs(r.x2 - n.x1) > kStaTol || std::fabs(r.y2 - n.y1) > kStaTol)
                        mgrPlotPoint(ctl, r.x2, r.y2, 0.8, 1);
                }
            }
            ctl->lBkColor = bk;
        }
    });
}

void mgrSyuLine(TMgrCtrl* ctl, const TTeskSYU* syu, const TTeskHEI_BLOCK* hei, double startSta,
                double endSta) {
    kel::CBoundaryVoid([&] { mgrSyuLineEx(ctl, syu, hei, startSta, endSta, 4); });
}

void mgrSyuLineR(TMgrCtrl* ctl, const TTeskSYU* syu, const TTeskHEI_BLOCK* hei, double startSta,
                 double endSta, std::int32_t radiusLines) {
    kel::CBoundaryVoid([&] { mgrSyuLineEx(ctl, syu, hei, startSta, endSta, radiusLines ? 5 : 4); });
}

void mgrArrowSyuLineR(TMgrCtrl* ctl, const TTeskSYU* syu, const TTeskHEI_BLOCK* hei, double startSta,
                      double endSta, std::int32_t radiusLines) {
    kel::CBoundaryVoid([&] { mgrSyuLineEx(ctl, syu, hei, startSta, endSta, radiusLines ? 7 : 6); });
}

} // extern "C"
