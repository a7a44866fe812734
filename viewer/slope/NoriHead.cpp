/*
 * Holds the slopes of both sides at one station, computes their points and moves them to and from
 * streams. Fdansuu says how many tiers of Fdata count; the vector may be longer and hold old
 * values. SetNoriMst fills in gradients, heights and berm shapes but no points, so NoriKeisan has
 * to follow, from the first tier outward, since each tier starts where the one before ended.
 * Copying runs through SaveToStream and LoadFromStream, so a copy also gets the tier merging done
 * on loading.
 */
#include "viewer/slope/NoriHead.h"

#include "core/base/Precision.h"
#include "core/base/Stream.h"
#include "engine/drawing/MakePolyline.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"
#include "viewer/slope/NoriMst.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>

namespace kel {

namespace {

#pragma pack(push, 1)
// The fixed part of a head record.
struct TNoriHeadRec {
    std::int32_t pata[2];
    std::int32_t dansuu[2];
    std::int32_t dansuu2[2];
    std::int32_t kouten[2];
    std::int32_t reserve[2];
    double Shift;
    double OD[2];
    double OH[2];
    std::int32_t mstPata[2][2];
    std::int32_t AutoFlg[2];
    double yoyuu[2];
    double sta;
    std::int32_t staType;
    std::int16_t MstIdx[2][2];
};
#pragma pack(pop)
// These offsets are the stream format. Without packing, 8-byte alignment of the doubles would pad
// the record from 140 to 144 bytes.
static_assert(sizeof(TNoriHeadRec) == 140);
static_assert(offsetof(TNoriHeadRec, Shift) == 40);
static_assert(offsetof(TNoriHeadRec, mstPata) == 80);
static_assert(offsetof(TNoriHeadRec, sta) == 120);
static_assert(offsetof(TNoriHeadRec, MstIdx) == 132);

// The eleven values noriG .. kodanY of the oldest tier form.
constexpr std::size_t kOldTierSize = 88;
// Old tiers are read straight into the front of TNoriData, so the eleven doubles before KW have to
// stay first and in order.
static_assert(offsetof(TNoriData, KW) == kOldTierSize);

bool SameG(double a, double b) {
    const double tol = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tol;
}

// The first 16 characters of both agree (and both have as many); no
// string is built, as the check runs for every head read.
bool Prefix16(const std::string& a, const char* b) {
    return a.size() >= 16 && std::string_view(a).substr(0, 16) == std::string_view(b).substr(0, 16);
}

bool HasShape(const TNoriData& d) {
    for (int k = 0; k < 5; ++k)
        if (d.KW[k] != 0 || d.KH[k] != 0)
            return true;
    return false;
}

// The points of a side's slope line, with their modes.
void WalkNoriLine(const TNoriHead& H, int lr, const std::function<void(double, double, std::int32_t)>& Add) {
    const int n = H.Getdansuu(lr);
    const double s = lr == 1 ? 1.0 : -1.0;
    if (n <= 0)
        return;
    Add(H.GetOH(lr), H.GetOD(lr), 0);
    Add(H.Getdata(lr, 0)->noriX, H.Getdata(lr, 0)->noriY, 0);
    for (int i = 0; i < n; ++i) {
        const TNoriData& d = *H.Getdata(lr, i);
        Add(d.noriX, d.noriY, 0);
        Add(d.kodanX, d.kodanY, 1);
        // Berms between tiers are drawn whenever they have an extent, the berm of the last tier
        // only when kouten is positive. The step signs below match those in KodanKeisan.
        if (HasShape(d) && (i < n - 1 || H.Getkouten(lr) > 0)) {
            double x = d.kodanX, y = d.kodanY;
            Add(x, y, 0);
            for (int k = 0; k < 5; ++k) {
                const double dx = d.KH[k] * (k < 3 ? -1.0 : 1.0), dy = d.KW[k] * s;
                double nx = 0, ny = 0;
                nubXY2Gbld(2, x, y, 0, dx, dy, &nx, &ny);
                x = nx;
                y = ny;
                Add(x, y, 0);
            }
        }
    }
}

} // namespace

// Treats the struct as a plain array of doubles, so a member of any other type would be corrupted.
// A null Prec selects the internal precision.
void TNoriData::Round(const TOrvPrec* Prec) {
    const TPrecision& p = Prec ? Prec->PrecXY() : GetInternalPrec().PrecXY();
    auto* v = reinterpret_cast<double*>(this);
    for (std::size_t i = 0; i < sizeof(TNoriData) / sizeof(double); ++i) {
        double x = 0;
        std::memcpy(&x, v + i, sizeof x);
        x = p.Round(x);
        std::memcpy(v + i, &x, sizeof x);
    }
}

bool IsNoriVersion(const std::string& Ver) {
    return Prefix16(Ver, kNoriVer207) || Prefix16(Ver, kNoriVer600) || Prefix16(Ver, kNoriVer1000);
}

TNoriHead::TNoriHead() : FDryouData(std::make_unique<TDryouData>()) {
    clear();
}

TNoriHead::TNoriHead(const TNoriHead& Other) : FDryouData(std::make_unique<TDryouData>()) {
    clear();
    *this = Other;
}

// The stream does not carry FDryouData, which is assigned afterwards because loading clears it.
// kNoriVer600 selects the full tier form and keeps Fyoyuu. If the load throws, for instance on a
// station that is not finite, this head is left without tiers.
TNoriHead& TNoriHead::operator=(const TNoriHead& Other) {
    if (this == &Other)
        return *this;
    TMemoryStream m;
    Other.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m, kNoriVer600);
    FDryouData->Assign(*Other.FDryouData);
    return *this;
}

TNoriHead::~TNoriHead() = default;

// Fdata and FMstIdx keep their contents. Kind 1 with kouten 0 makes koutenErr true for a cleared
// head, whereas the -1 set by Recalculation does not count as an error.
void TNoriHead::clear() {
    FShift = 0;
    for (int lr = 0; lr < 2; ++lr) {
        Fpata[lr] = 1;
        Fdansuu[lr] = 0;
        Fkouten[lr] = 0;
        FOD[lr] = FOH[lr] = 0;
        FmstPata[lr][0] = FmstPata[lr][1] = 0;
        FAutoFlg[lr] = 0;
        Fyoyuu[lr] = 0;
    }
    FDryouData->clear();
    FSta = 0;
    Fstatype = 0;
}

void TNoriHead::Recalculation() {
    for (int lr = 0; lr < 2; ++lr) {
        Fpata[lr] = 1;
        Fdansuu[lr] = 0;
        Fkouten[lr] = -1;
        Fdata[lr].clear();
    }
}

// Storage grows in steps of 16 (17 tiers give 32 slots) and is not shrunk here, so a raised count
// can uncover former values. A negative n is stored as it is, which is why Add and Insert start
// from at least 0.
void TNoriHead::Setdansuu(int lr, std::int32_t n) {
    if (n > 0 && static_cast<std::size_t>(n) > Fdata[lr].size())
        Fdata[lr].resize((static_cast<std::size_t>(n) + 15) / 16 * 16);
    Fdansuu[lr] = n;
}

void TNoriHead::Add(int lr) {
    const int n = std::max(Fdansuu[lr], 0) + 1;
    Setdansuu(lr, n);
    if (n >= 2)
        Fdata[lr][static_cast<std::size_t>(n - 1)].noriG = Fdata[lr][static_cast<std::size_t>(n - 2)].noriG;
}

void TNoriHead::Insert(int lr, int idx) {
    const int n = std::max(Fdansuu[lr], 0) + 1;
    Setdansuu(lr, n);
    auto& d = Fdata[lr];
    // Moving from the top down reads each tier before it is overwritten. Slot idx keeps its
    // content: A, B, C with idx 1 becomes A, B, B, C.
    for (int i = n - 1; i > idx; --i)
        d[static_cast<std::size_t>(i)] = d[static_cast<std::size_t>(i - 1)];
}

void TNoriHead::Delete(int lr, int idx) {
    const int n = Fdansuu[lr];
    if (idx < 0 || idx >= n)
        return;
    auto& d = Fdata[lr];
    for (int i = idx; i + 1 < n; ++i)
        d[static_cast<std::size_t>(i)] = d[static_cast<std::size_t>(i + 1)];
    Fdansuu[lr] = n - 1;
}

// A later tier starts at the last berm point of the one before, which has to be computed already;
// tier 0 uses the start it holds. For a cut on the right from height 10, offset 5, with noriH 4
// and noriG 1.5, the width is 6, the length about 7.21 and the foot lies at height 14, offset 11.
void TNoriHead::NoriKeisan(int lr, int idx) {
    TNoriData& d = Fdata[lr][static_cast<std::size_t>(idx)];
    if (idx > 0) {
        const TNoriData& p = Fdata[lr][static_cast<std::size_t>(idx - 1)];
        d.noriX = p.KX[4];
        d.noriY = p.KY[4];
    }
    double x = d.noriX, y = d.noriY;
    d.noriW = std::fabs(d.noriH) * d.noriG;
    d.noriL = std::sqrt(d.noriW * d.noriW + d.noriH * d.noriH);
    x = Fpata[lr] == 0 ? x + d.noriH : x - d.noriH;
    y = lr == 1 ? y + d.noriW : y - d.noriW;
    d.kodanX = x;
    d.kodanY = y;
    KodanKeisan(lr, idx, x, y);
}

void TNoriHead::NoriKeisan(int lr) {
    for (int i = 0; i < Fdansuu[lr]; ++i)
        NoriKeisan(lr, i);
}

// x and y are the slope foot, and the five steps add up from there. From offset 11 on the right
// with only KW[2] = 1.5, KY becomes 11, 11, 12.5, 12.5, 12.5. Positive values in the first three
// heights lower the line, in the last two they raise it.
void TNoriHead::KodanKeisan(int lr, int idx, double x, double y) {
    TNoriData& d = Fdata[lr][static_cast<std::size_t>(idx)];
    for (int k = 0; k < 5; ++k) {
        y = lr == 1 ? y + d.KW[k] : y - d.KW[k];
        x = k < 3 ? x - d.KH[k] : x + d.KH[k];
        d.KX[k] = x;
        d.KY[k] = y;
    }
}

void TNoriHead::SetNoriMst(const TNoriMst* Mst, int lr, int k) {
    if (!Mst)
        return;
    // An index past the master's blocks falls back to block 0. A negative one stays and, for the
    // requested kind, gives kind 2 with no tiers.
    for (int j = 0; j < 2; ++j)
        if (FMstIdx[lr][j] >= Mst->GetBlockNN(j))
            FMstIdx[lr][j] = 0;
    if ((k == 0 || k == 1) && FMstIdx[lr][k] < 0) {
        Fpata[lr] = 2;
        Setdansuu(lr, 0);
        Fyoyuu[lr] = 0;
        return;
    }
    const TNoriMstDataHead* b = (k == 0 || k == 1) ? Mst->GetBlock(k, FMstIdx[lr][k]) : nullptr;
    Fpata[lr] = k;
    Setdansuu(lr, b ? b->dansuu : 0);
    Fyoyuu[lr] = b ? b->yoyuu : 0;
    // b is not null inside the loop, as a null block gives a count of 0. Each tier is replaced
    // first because reused slots keep old values; tiers beyond b->data keep the default gradient
    // and height.
    for (int f = 0; f < Fdansuu[lr]; ++f) {
        TNoriData& d = Fdata[lr][static_cast<std::size_t>(f)];
        d = TNoriData{};
        const auto uf = static_cast<std::size_t>(f);
        if (uf < b->data.size()) {
            d.noriG = b->data[uf].noriG;
            d.noriH = b->data[uf].noriH;
        }
        const TKeiD* shape = uf < b->keijo.size() ? &b->keijo[uf] : nullptr;
        if (shape) {
            for (int j = 0; j < 5; ++j) {
                d.KW[j] = shape->KW[j];
                d.KH[j] = shape->KH[j];
            }
        }
        SumKodan(shape, d.kodanW, d.kodanH);
    }
}

std::unique_ptr<TMakePolyline> TNoriHead::MakeNoriLine(int lr) const {
    auto p = std::make_unique<TMakePolyline>();
    WalkNoriLine(*this, lr, [&](double x, double y, std::int32_t) { p->AddPoint(x, y, 0); });
    p->AdjustCapacity();
    return p;
}

std::unique_ptr<TNoriPolyline> TNoriHead::MakeNoriLine_mode(int lr) const {
    auto p = std::make_unique<TNoriPolyline>();
    WalkNoriLine(*this, lr, [&](double x, double y, std::int32_t m) { p->AddPoint(x, y, 0, m); });
    p->MakePoly.AdjustCapacity();
    return p;
}

std::string TNoriHead::GetPataStr() const {
    auto part = [](std::int32_t p) -> std::string {
        switch (p) {
        case 0:
            return "切";
        case 1:
            return "盛";
        case 2:
            return "－";
        default:
            return "？";
        }
    };
    return "[" + part(Fpata[0]) + ":" + part(Fpata[1]) + "]";
}

std::string TNoriHead::GetkouteStr(int lr) const {
    if (Fpata[lr] != 0 && Fpata[lr] != 1)
        return "－";
    if (Fkouten[lr] == 0)
        return "×";
    return Fkouten[lr] < 0 ? "？" : "・";
}

bool TNoriHead::koutenErr() const noexcept {
    for (int lr = 0; lr < 2; ++lr)
        if ((Fpata[lr] == 0 || Fpata[lr] == 1) && Fkouten[lr] == 0)
            return true;
    return false;
}

// Seen from the other end, left and right change places and offsets change sign, while heights
// stay. In the range 0 to 100 station 30 becomes 70. A new per-side field has to be swapped here
// as well.
void TNoriHead::ReverseSta(double ssta, double esta) {
    const double m = (ssta + esta) / 2;
    FSta = 2 * m - FSta;
    FShift = -FShift;
    std::swap(Fdata[0], Fdata[1]);
    std::swap(Fdansuu[0], Fdansuu[1]);
    std::swap(Fpata[0], Fpata[1]);
    std::swap(Fkouten[0], Fkouten[1]);
    std::swap(FmstPata[0], FmstPata[1]);
    std::swap(FOD[0], FOD[1]);
    std::swap(FOH[0], FOH[1]);
    std::swap(FAutoFlg[0], FAutoFlg[1]);
    std::swap(Fyoyuu[0], Fyoyuu[1]);
    std::swap(FMstIdx[0], FMstIdx[1]);
    FOD[0] = -FOD[0];
    FOD[1] = -FOD[1];
    for (auto& side : Fdata)
        for (TNoriData& d : side) {
            d.noriY = -d.noriY;
            d.kodanY = -d.kodanY;
            for (double& y : d.KY)
                y = -y;
        }
    FDryouData->ReverseSta();
}

void TNoriHead::SaveToStream(TStream& S) const {
    TNoriHeadRec r{};
    for (int lr = 0; lr < 2; ++lr) {
        r.pata[lr] = Fpata[lr];
        r.dansuu[lr] = r.dansuu2[lr] = Fdansuu[lr];
        r.kouten[lr] = Fkouten[lr];
        r.OD[lr] = FOD[lr];
        r.OH[lr] = FOH[lr];
        r.mstPata[lr][0] = FmstPata[lr][0];
        r.mstPata[lr][1] = FmstPata[lr][1];
        r.AutoFlg[lr] = FAutoFlg[lr];
        r.yoyuu[lr] = Fyoyuu[lr];
        r.MstIdx[lr][0] = FMstIdx[lr][0];
        r.MstIdx[lr][1] = FMstIdx[lr][1];
    }
    r.Shift = FShift;
    r.sta = FSta;
    r.staType = Fstatype;
    S.WriteBuffer(&r, sizeof r);
    const TNoriData zero{};
    for (int lr = 0; lr < 2; ++lr)
        for (int i = 0; i < Fdansuu[lr]; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Slots missing from Fdata are written as zero tiers, so that the number of tiers
            // matches the count in the record.
            S.WriteBuffer(k < Fdata[lr].size() ? &Fdata[lr][k] : &zero, sizeof(TNoriData));
        }
}

void TNoriHead::LoadFromStream(TStream& S, const std::string& Ver) {
    try {
        TNoriHeadRec r{};
        S.ReadBuffer(&r, sizeof r);
        const bool known = IsNoriVersion(Ver);
        const std::int64_t tier = known ? static_cast<std::int64_t>(sizeof(TNoriData)) : kOldTierSize;
        std::int32_t n[2];
        for (int lr = 0; lr < 2; ++lr) {
            n[lr] = std::max(r.dansuu[lr], r.dansuu2[lr]);
            if (r.dansuu[lr] < 0 || r.dansuu2[lr] < 0)
                throw EReadError("TNoriHead: negative tier count");
        }
        // Checked before the tiers are allocated, so a damaged count cannot ask for huge storage.
        // The sum is formed in 64 bits and cannot overflow.
        if (static_cast<std::int64_t>(n[0]) + n[1] > BytesLeft(S) / tier)
            throw EReadError("TNoriHead: tier counts beyond the data");
        if (!std::isfinite(r.sta))
            throw EReadError("TNoriHead: station not finite");
        clear();
        for (int lr = 0; lr < 2; ++lr) {
            Fpata[lr] = r.pata[lr];
            Fkouten[lr] = r.kouten[lr];
            FOD[lr] = r.OD[lr];
            FOH[lr] = r.OH[lr];
            FmstPata[lr][0] = r.mstPata[lr][0];
            FmstPata[lr][1] = r.mstPata[lr][1];
            FAutoFlg[lr] = r.AutoFlg[lr];
            Fyoyuu[lr] = r.yoyuu[lr];
            FMstIdx[lr][0] = r.MstIdx[lr][0];
            FMstIdx[lr][1] = r.MstIdx[lr][1];
        }
        FShift = r.Shift;
        FSta = r.sta;
        Fstatype = r.staType;
        for (int lr = 0; lr < 2; ++lr) {
            Fdata[lr].assign(static_cast<std::size_t>(n[lr]), TNoriData{});
            Fdansuu[lr] = n[lr];
            for (TNoriData& d : Fdata[lr]) {
                if (known) {
                    S.ReadBuffer(&d, sizeof d);
                    continue;
                }
                S.ReadBuffer(&d, kOldTierSize);
                // The old form has no berm shape, so each tier gets one flat berm 1.5 wide; its
                // points are computed below from the stored slope foot.
                d.KW[2] = 1.5;
                d.kodanW = 1.5;
                d.kodanH = 0;
            }
            if (!known)
                for (int i = 0; i < n[lr]; ++i) {
                    const TNoriData& d = Fdata[lr][static_cast<std::size_t>(i)];
                    KodanKeisan(lr, i, d.kodanX, d.kodanY);
                }
        }
        if (!Prefix16(Ver, kNoriVer600) && !Prefix16(Ver, kNoriVer1000))
            Fyoyuu[0] = Fyoyuu[1] = 0;
        // Merging comes last because it copies the berm points, which old-form tiers get only in
        // the loop above.
        MergeTiers(0);
        MergeTiers(1);
    } catch (...) {
        // The head ends up without tiers instead of holding half a record; the stream position is
        // not restored.
        clear();
        throw;
    }
}

// Joins a tier to the one before it when no berm width separates them and their gradients agree;
// the result keeps the inner start and takes the outer foot and berm. Going from the last tier
// down lets chains collapse: heights 2, 3, 4 become 2, 7 and then 9, and Delete moves only tiers
// already handled.
void TNoriHead::MergeTiers(int lr) {
    for (int idx = Fdansuu[lr] - 1; idx >= 1; --idx) {
        TNoriData& a = Fdata[lr][static_cast<std::size_t>(idx - 1)];
        const TNoriData b = Fdata[lr][static_cast<std::size_t>(idx)];
        if (!(std::fabs(a.kodanW) <= 1e-12) || !SameG(a.noriG, b.noriG))
            continue;
        a.noriH += b.noriH;
        a.noriW += b.noriW;
        a.noriL += b.noriL;
        a.noriHZ = b.noriHZ;
        a.kodanW = b.kodanW;
        a.kodanH = b.kodanH;
        a.kodanX = b.kodanX;
        a.kodanY = b.kodanY;
        std::copy(b.KW, b.KW + 5, a.KW);
        std::copy(b.KH, b.KH + 5, a.KH);
        std::copy(b.KX, b.KX + 5, a.KX);
        std::copy(b.KY, b.KY + 5, a.KY);
        Delete(lr, idx);
    }
}

} // namespace kel
