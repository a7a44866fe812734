/*
 * Evaluates centre line, cross-section, offset-line and slope points on demand and keeps them in
 * two physical slots that trade roles as the build advances. Init must come first, as it takes the
 * source and sizes the rows of offset lines. The Calc methods then fill what is absent for an
 * index, and Flip turns the current station into the previous one and empties the slot for the
 * next. MupSlide and chkGeo1_h read what those calls left behind, while Xy and XydFh evaluate
 * afresh and leave the slots alone.
 */
#include "viewer/scene/RomenXyzCache.h"

#include "viewer/scene/RouteUnit.h"

#include "alignment/Sorvan.h"
#include "core/values/ToleranceMath.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// The centre line at a station; a failed evaluation raises, naming it.
TRDXydCache EvalCentre(TTeskSYU* syu, double sta) {
    TTeskXYD xyd;
    std::memset(&xyd, 0, sizeof xyd);
    // A null alignment gets -1 without an evaluation and so raises the same error as a failed one.
    const int32_t rc = syu ? orvSyuXYD1(syu, nullptr, sta, &xyd) : -1;
    if (rc != 0)
        throw EKelError("orvSyuXYD1 : " + CalcErrorMessage(rc) + " (" + std::to_string(sta) + ")");
    TRDXydCache c;
    c.Calced = true;
    c.Sta = sta;
    c.xc = xyd.xc;
    c.yc = xyd.yc;
    c.sc = xyd.sc;
    c.sinsg = std::sin(c.sc);
    c.cossg = std::cos(c.sc);
    return c;
}

} // namespace

// Before a flip, index 0 is slot 0 and index 1 is slot 1; after it they change places, so the
// former current values are read as the previous ones without copying. Other indices raise.
int TRomenXyzCache::Slot(int nIdx) const {
    if (nIdx != 0 && nIdx != 1)
        throw ERangeError("TRomenXyzCache: index " + std::to_string(nIdx));
    return FXyzRev ? 1 - nIdx : nIdx;
}

void TRomenXyzCache::ClearSlot(int slot) {
    std::fill(Xyz[static_cast<std::size_t>(slot)].begin(), Xyz[static_cast<std::size_t>(slot)].end(), TXyz{});
    CentXyd[static_cast<std::size_t>(slot)].Calced = false;
    FOfkHValid[static_cast<std::size_t>(slot)] = false;
}

void TRomenXyzCache::Init(const TRomenCacheSource& ASource) {
    FSource = ASource;
    FXyzRev = false;
    const std::size_t lines = ASource.OfkHeiY && ASource.OfkHeiY->Block
                                  ? static_cast<std::size_t>(std::max(ASource.OfkHeiY->hnn, 0))
                                  : 0;
    for (int s = 0; s < 2; ++s) {
        Xyz[static_cast<std::size_t>(s)].assign(lines, TXyz{});
        CentXyd[static_cast<std::size_t>(s)] = TRDXydCache{};
        FOfkHValid[static_cast<std::size_t>(s)] = false;
    }
    for (auto& side : NoriXyz)
        for (auto& lr : side)
            for (auto& k : lr)
                k = TNori{};
    FCounts = {};
}

void TRomenXyzCache::Flip() {
    const bool old = FXyzRev;
    FXyzRev = !FXyzRev;
    // The slot index 1 now goes to is the former previous one: it is cleared.
    ClearSlot(old ? 1 : 0);
    // Slope points are dropped in both slots, unlike the other values, so those of the station
    // that becomes the previous one are evaluated again when asked for.
    for (auto& side : NoriXyz)
        for (auto& lr : side)
            for (auto& k : lr)
                k = TNori{};
}

const TRDXydCache& TRomenXyzCache::Centre(int slot, double sta) {
    TRDXydCache& c = CentXyd[static_cast<std::size_t>(slot)];
    // A filled slot is returned without comparing sta. The caller must keep to one station per
    // index until Flip or ClearCacheFlag, or it gets the point of the earlier station.
    if (!c.Calced) {
        ++FCounts.Centre;
        c = EvalCentre(FSource.Syu, sta);
    }
    return c;
}

void TRomenXyzCache::CalcXyz(int nIdx, int fkIdx, double cSta, double& xx, double& yy, double (&zz)[2]) {
    const int slot = Slot(nIdx);
    std::vector<TXyz>& row = Xyz[static_cast<std::size_t>(slot)];
    if (fkIdx < 0 || fkIdx >= static_cast<int>(row.size()))
        throw ERangeError("TRomenXyzCache: offset line " + std::to_string(fkIdx));
    TTeskSYU* syu = FSource.Syu;
    double sta = cSta;
    // When a base alignment is returned, it and the station written to sta serve the
    // cross-section; the centre point below still uses the route's own alignment at cSta.
    if (FSource.BaseStation)
        if (TTeskSYU* base = FSource.BaseStation(cSta, sta))
            syu = base;
    const TRDXydCache& centre = Centre(slot, cSta);
    // The section belongs to the slot, not to one line: the first line asked for pays for it and
    // the others at that station reuse it.
    if (!FOfkHValid[static_cast<std::size_t>(slot)]) {
        ++FCounts.Section;
        MakeOfkSingleData(OfkHData[static_cast<std::size_t>(slot)], syu, FSource.Jsf, FSource.OfkY, sta);
        FOfkHValid[static_cast<std::size_t>(slot)] = true;
    }
    TXyz& e = row[static_cast<std::size_t>(fkIdx)];
    if (!e.Calced) {
        if (!FSource.OfkXyd)
            throw EKelError("TRomenXyzCache: no offset-line evaluation");
        ++FCounts.Ofk;
        e.Xyd = FSource.OfkXyd(centre, OfkHData[static_cast<std::size_t>(slot)], fkIdx);
        e.Calced = true;
    }
    xx = e.Xyd.xx;
    yy = e.Xyd.yy;
    zz[0] = e.Xyd.zz[0];
    zz[1] = e.Xyd.zz[1];
}

// Forces a new evaluation of the centre, the section and one offset line. The other lines of the
// slot keep their points, and an index outside the row clears just the centre and the section.
void TRomenXyzCache::ClearCacheFlag(int nIdx, int nFkIdx) {
    const int slot = Slot(nIdx);
    CentXyd[static_cast<std::size_t>(slot)].Calced = false;
    std::vector<TXyz>& row = Xyz[static_cast<std::size_t>(slot)];
    if (nFkIdx >= 0 && nFkIdx < static_cast<int>(row.size()))
        row[static_cast<std::size_t>(nFkIdx)].Calced = false;
    FOfkHValid[static_cast<std::size_t>(slot)] = false;
}

void TRomenXyzCache::CalcXyzNr(int nIdx, int lr, double cSta, TRDNoriXydList* NR) {
    if (!NR)
        return;
    NR->clear();
    if (lr != 0 && lr != 1)
        return;
    const int slot = Slot(nIdx);
    const TRDXydCache& centre = Centre(slot, cSta);
    for (int kind = 0; kind < 3; ++kind) {
        TNori& e = NoriXyz[slot][lr][kind];
        if (!e.Calced && FSource.NoriXyd) {
            ++FCounts.Nori;
            e.Calced = FSource.NoriXyd(centre, kind, lr, e.Xyd); // a failure is retried next time
        }
        if (e.Calced)
            NR->push_back(e.Xyd);
    }
    NR->SortDD();
}

void TRomenXyzCache::Xy(double dSta, double dd, double& xx, double& yy) const {
    const TRDXydCache c = EvalCentre(FSource.Syu, dSta);
    StaOffsetToXYSide(true, c.xc, c.yc, c.sc, 0, dd, xx, yy);
}

void TRomenXyzCache::XydFh(double dSta, double dd, double& xx, double& yy, double& ss,
                           double (&zz)[2]) const {
    const TRDXydCache c = EvalCentre(FSource.Syu, dSta);
    StaOffsetToXYSide(true, c.xc, c.yc, c.sc, 0, dd, xx, yy);
    ss = c.sc;
    zz[0] = zz[1] = 0;
    // On an offset line the heights are taken at that break of the section with margin widths;
    // elsewhere they come from the plain offset in the section without them.
    const int a = rdpoly::FindOfkHeiIdx(FSource.OfkHeiY, {}, dSta, dd);
    if (a < 0) {
        OfkHeightAtOffset(FSource.Syu, FSource.Jsf, FSource.Ofk, dSta, dd, zz);
        return;
    }
    const int brk = JoinHeiIndex(a, FSource.Lnn);
    OfkHeightAtBreak(FSource.Syu, FSource.Jsf, FSource.OfkY, dSta, brk, zz);
    if (brk < FSource.Lnn)
        std::swap(zz[0], zz[1]);
}

// CalcXyz must have run for this line at both indices, because the cached points are used as they
// stand. The shift goes across each point's own direction: -0.001 for left, 0.001 for right, 0
// with the switch off.
void TRomenXyzCache::MupSlide(int fkIdx, bool SlideLeft, double& ax1, double& ay1, double& ax2,
                              double& ay2) const {
    const double s = !FSource.SlideMup ? 0 : SlideLeft ? -0.001 : 0.001;
    double* out[2][2] = {{&ax1, &ay1}, {&ax2, &ay2}};
    for (int n = 0; n < 2; ++n) {
        const std::vector<TXyz>& row = Xyz[static_cast<std::size_t>(Slot(n))];
        if (fkIdx < 0 || fkIdx >= static_cast<int>(row.size()))
            throw ERangeError("TRomenXyzCache: offset line " + std::to_string(fkIdx));
        const TRDOfkXyd& e = row[static_cast<std::size_t>(fkIdx)].Xyd;
        StaOffsetToXYSCSide(true, e.xx, e.yy, e.sinsg, e.cossg, 0, s, *out[n][0], *out[n][1]);
    }
}

bool TRomenXyzCache::chkGeo1_h(double xx, double yy, const std::vector<int>& Indices, int& chkfkIdx,
                               double (&cz)[2]) const {
    chkfkIdx = -1;
    // Slots are tried in physical order, whichever is the previous one, and the first station
    // whose section line passes within 1e-6 of the point decides.
    for (int slot = 0; slot < 2; ++slot) {
        const TRDXydCache& c = CentXyd[static_cast<std::size_t>(slot)];
        if (!c.Calced)
            continue;
        double along = 0, off = 0;
        XYToStaOfsSC(true, c.xc, c.yc, c.sinsg, c.cossg, xx, yy, along, off);
        if (!(std::fabs(along) < 1e-6))
            continue;
        chkfkIdx = rdpoly::FindOfkHeiIdx(FSource.OfkHeiY, Indices, c.Sta, off);
        cz[0] = cz[1] = 0;
        // Without a section in this slot the heights stay 0, though the point still counts as
        // found.
        if (FOfkHValid[static_cast<std::size_t>(slot)]) {
            const TOfkSingleData& d = OfkHData[static_cast<std::size_t>(slot)];
            if (chkfkIdx >= 0)
                d.orvOfk_hh2(JoinHeiIndex(chkfkIdx, FSource.Lnn), cz);
            else
                d.orvOfk_h2(off, cz);
        }
        return true;
    }
    return false;
}

} // namespace kel
