#include "viewer/roadmodel/RouteLoader.h"

#include "engine/base/TextHelpers.h"
#include "engine/section/Genkyou.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkMst.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kel {

namespace {

constexpr double kGenPitch = 5.0;
constexpr double kGenSame = 1e-5;
constexpr double kGenSpread = 1e-6;

bool Densifiable(const TGenKyou_Data& sec) {
    if (sec.statype() < 0 || sec.Data(0).Count() < 2)
        return false;
    const auto& p = sec.Data(0).Points();
    return std::isfinite(p.front().Hanare) && std::isfinite(p.back().Hanare);
}

// Points the line would get, counted before anything is changed.
double DensifyCount(const TGenkyou_Ore& line) {
    const double first = line.Points().front().Hanare, last = line.Points().back().Hanare;
    const double m0 = std::ceil(first / kGenPitch) * kGenPitch;
    return last > m0 ? std::ceil((last - m0) / kGenPitch) : 0.0;
}

void DensifyLine(TGenkyou_Ore& line) {
    const std::vector<TM4_OP3_OreData> src = line.Points();
    const double first = src.front().Hanare, last = src.back().Hanare;
    std::vector<TM4_OP3_OreData> out;
    out.reserve(src.size() + static_cast<std::size_t>(DensifyCount(line)));
    std::size_t i = 0;
    for (double k = std::ceil(first / kGenPitch);; k += 1) {
        const double m = k * kGenPitch;
        if (!(m < last))
            break;
        while (i < src.size() && src[i].Hanare < m)
            out.push_back(src[i++]);
        const bool nearBefore = !out.empty() && std::fabs(out.back().Hanare - m) < kGenSame;
        const bool nearAfter = i < src.size() && std::fabs(src[i].Hanare - m) < kGenSame;
        if (nearBefore || nearAfter || out.empty() || i >= src.size())
            continue;
        const TM4_OP3_OreData& a = out.back();
        const TM4_OP3_OreData& b = src[i];
        const double w = b.Hanare - a.Hanare;
        const double h = w != 0 ? a.Hyoukou + (b.Hyoukou - a.Hyoukou) * (m - a.Hanare) / w : a.Hyoukou;
        out.push_back({m, h});
    }
    while (i < src.size())
        out.push_back(src[i++]);
    // Points closer than 1e-5 to the last distinct one are spread apart.
    std::size_t j = 0;
    for (std::size_t n = 1; n < out.size(); ++n) {
        if (std::fabs(out[n].Hanare - out[j].Hanare) < kGenSame)
            out[n].Hanare = out[j].Hanare + static_cast<double>(n - j) * kGenSpread;
        else
            j = n;
    }
    line.Points() = std::move(out);
}

} // namespace

void DensifyGround(TGenkyou& Gen) {
    for (int s = 0; s < Gen.Count(); ++s) {
        const TGenKyou_Data& sec = Gen.Getdata(s);
        if (Densifiable(sec) && DensifyCount(sec.Data(0)) > static_cast<double>(GroundDensifyMaxPoints)) {
            char buf[200];
            std::snprintf(buf, sizeof buf, "DensifyGround : the ground line at %.3f would get more than %lld points",
                          sec.sta(), static_cast<long long>(GroundDensifyMaxPoints));
            throw EKelError(buf);
        }
    }
    for (int s = 0; s < Gen.Count(); ++s) {
        TGenKyou_Data& sec = Gen.Getdata(s);
        if (Densifiable(sec))
            DensifyLine(sec.Data(0));
    }
}

void MakeDefaultOfkData(TOfkData& Ofk) {
    Ofk.SetBlockCount(0);
    Ofk.SetBlockCount(1);
    Ofk.SetAreaCounts(0, 1);
    TOfkMstData mst;
    mst.SetBlockCount(1);
    TTeskOFK_MST_BLOCK& m = mst.GetData(0);
    std::memset(m.DanName, 0, sizeof m.DanName);
    StrPLCopyAnsi(m.DanName, sizeof m.DanName, "全長", 39);
    m.cl = 0;
    Ofk.ChangeOfkMst(0, 0, m, false);
}

} // namespace kel
