/*
 * Stores and restores box culverts and derives skew ratios, clip directions and edge points from
 * their section and axis angles. A box is written as name, range, section, two wings and identity,
 * with zero padding after the section and each wing, and loading reads the same order back. Assign
 * copies a box by passing it through that stream form, so a field left out of it is not copied
 * either. The axis angles and end points are not stored and must be set before SyahiCalc,
 * GetClipEdgeSS or BoxEdgePoint is used.
 */
#include "viewer/structures/CstBox.h"

#include "core/base/Stream.h"
#include "core/values/StaText.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
// The 89 bytes of the section and this padding make the 337 counted in kBoxMin. A wing's 80 bytes
// and its own padding make 304. A change to either layout has to be carried into kBoxMin.
constexpr int kSectReserve = 248;
constexpr int kWingReserve = 224;
// Bytes of the smallest stored box: name count, range, section, two wings, identity.
constexpr std::int64_t kBoxMin = 4 + 144 + 337 + 2 * 304 + 16;

// The stream holds the eight doubles ahead of the version, while Dataver leads in memory, so the
// record cannot be read in one piece.
void LoadWing(TStream& S, TCEBoxWing_Rec& w) {
    double d[8];
    cst::ReadBytes(S, d, sizeof d);
    std::memcpy(w.dL, d, 2 * sizeof(double));
    std::memcpy(w.dH, d + 2, 2 * sizeof(double));
    w.dTH = d[4];
    w.dTW = d[5];
    std::memcpy(w.EdgeShift, d + 6, 2 * sizeof(double));
    std::int32_t ver = 0, type = 0;
    double angle = 0;
    cst::ReadRaw(S, ver);
    cst::ReadRaw(S, type);
    cst::ReadRaw(S, angle);
    cst::SkipBytes(S, kWingReserve);
    w.Dataver = ver;
    w.BoxSyakaku.SetSyakakuType(type);
    w.BoxSyakaku.SetInputAngleRad(angle);
    // Older wings get default values in place of the stored ones. This comes after all 304 bytes
    // are read, so the next wing starts at the right place and the defaults are not overwritten.
    if (w.Dataver < 100) {
        w.dTW = 0.5;
        w.dL[0] = w.dL[1] = 0.5;
        w.BoxSyakaku.Init();
    }
}

void SaveWing(TStream& S, const TCEBoxWing_Rec& w) {
    const double d[8] = {w.dL[0], w.dL[1], w.dH[0], w.dH[1], w.dTH, w.dTW, w.EdgeShift[0], w.EdgeShift[1]};
    cst::WriteBytes(S, d, sizeof d);
    const std::int32_t ver = 100, type = w.BoxSyakaku.SyakakuType();
    // The getter never returns an angle outside its range, so a cleared record holding 0 is stored
    // as π/2.
    const double angle = w.BoxSyakaku.InputAngleRad();
    cst::WriteRaw(S, ver);
    cst::WriteRaw(S, type);
    cst::WriteRaw(S, angle);
    cst::WriteZeros(S, kWingReserve);
}

} // namespace

void TCEBoxSyakaku_Rec::Init() {
    FSyakakuType = 0;
    FdInputAngleRad = kPi / 2;
}

double TCEBoxSyakaku_Rec::InputAngleRad() const {
    const double a = FdInputAngleRad;
    return a >= kPi / 3 && a <= 2 * kPi / 3 ? a : kPi / 2;
}

void TCEBoxSyakaku_Rec::SetInputAngleRad(double v) {
    // NaN is taken as the square crossing.
    FdInputAngleRad = std::isnan(v) ? kPi / 2 : std::clamp(v, kPi / 3, 2 * kPi / 3);
}

TCEBoxData::TCEBoxData() {
    Clear();
}

void TCEBoxData::Clear() {
    FName.clear();
    std::memset(&FBoxRane, 0, sizeof FBoxRane);
    std::memset(&FBoxSect, 0, sizeof FBoxSect);
    std::memset(FBoxWing, 0, sizeof FBoxWing);
    ClearCstLrSta();
}

// A Source of another class makes the cast throw std::bad_cast before anything is changed.
void TCEBoxData::Assign(const TCustomCEData& Source) {
    const auto& src = dynamic_cast<const TCEBoxData&>(Source);
    if (&src == this)
        return;
    TMemoryStream m;
    src.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

double TCEBoxData::GetEdgeShift(int se, int lr) const {
    return std::min(std::fabs(FBoxWing[se & 1].EdgeShift[lr & 1]), kPi / 3);
}

void TCEBoxData::SetEdgeShift(int se, int lr, double Value) {
    FBoxWing[se & 1].EdgeShift[lr & 1] = std::fabs(nubNormShiftRadd(Value));
}

// The shift turns the two sides opposite ways, and end 0 faces backwards by π. With an axis angle
// of 0 and a shift of 0.2, side 1 gives π - 0.2 at end 0 and 0.2 at end 1.
double TCEBoxData::GetClipEdgeSS(int se, int lr) const {
    double a = GetEdgeShift(se, lr);
    if (se == 0)
        a = -a;
    const double b = lr == 1 ? FdBoxSS + a : FdBoxSS - a;
    return se == 1 ? b : b + kPi;
}

// A square crossing gives 1. At 30 degrees off square, 1 / cos is 1.1547005, which becomes
// 1.154701. The ratio grows without limit as the two directions become parallel.
double TCEBoxData::SyahiCalc(int se) const {
    double a = std::fabs(FdHonSS[se & 1] - FdBoxSS + kPi / 2);
    if (a > kPi)
        a = 2 * kPi - a;
    double r = std::fabs(1 / std::cos(a));
    RoundDecimal(r, 6, 2);
    return r;
}

void TCEBoxData::LoadFromStream(TStream& S) {
    Clear();
    FName = ReadString(S);
    ReadRangeRec(S, FBoxRane);
    TCEBoxSection_Rec r;
    cst::ReadRaw(S, r);
    cst::SkipBytes(S, kSectReserve);
    FBoxSect = r;
    for (TCEBoxWing_Rec& w : FBoxWing)
        LoadWing(S, w);
    // Replaces the identity made at construction, so a box keeps its own across saving and
    // loading.
    TCstGuid id;
    cst::ReadBytes(S, id.data(), 16);
    SetID(id);
}

void TCEBoxData::SaveToStream(TStream& S) const {
    WriteString(S, FName);
    WriteRangeRec(S, FBoxRane);
    cst::WriteRaw(S, FBoxSect);
    cst::WriteZeros(S, kSectReserve);
    // The stored form always carries the current wing version.
    for (const TCEBoxWing_Rec& w : FBoxWing)
        SaveWing(S, w);
    cst::WriteBytes(S, ID().data(), 16);
}

TPointX BoxEdgePoint(const TCEBoxData& B, int e, int s, double ext, double shift) {
    const TCEBoxSection_Rec& S = B.BoxSect();
    // Half the width, stretched by the skew, plus ext: dA 4, dT3 0.3, ratio 1.154701 and ext 0.5
    // give about 3.156. Side 1 negates the whole sum, so ext points outwards there too.
    double w = (S.dA / 2 + S.dT3) * B.SyahiCalc(e) + ext;
    if (s == 1)
        w = -w;
    const TPointX p = B.GetBoxPntSE(e);
    double x = 0, y = 0, ox = 0, oy = 0;
    nubXY2Gbld(2, p.dX, p.dY, B.GetdHonSS(e), -w, 0, &x, &y);
    nubXY2Gbld(2, x, y, B.dBoxSS(), e == 1 ? -shift : shift, 0, &ox, &oy);
    return TPointX{ox, oy, 0};
}

void TCEBoxList::Assign(const TCEBoxList& Source) {
    // Without this test, Clear would empty the source before it is copied.
    if (&Source == this)
        return;
    Clear();
    for (int i = 0; i < Source.Count(); ++i)
        AddNew().Assign(Source.GetItems(i));
}

void TCEBoxList::LoadFromStream(TStream& S) {
    Clear();
    try {
        cst::SkipBytes(S, sizeof(TCEBOXList_Rec));
        const std::int32_t n = cst::ReadCount(S, kBoxMin);
        for (std::int32_t i = 0; i < n; ++i) {
            // The box joins the list only after a complete read, so one cut short is dropped when
            // the exception leaves the loop.
            auto b = std::make_unique<TCEBoxData>();
            b->LoadFromStream(S);
            FList.push_back(std::move(b));
        }
    } catch (const EKelError&) {
        // A damaged list ends with the boxes read in full.
    }
}

void TCEBoxList::SaveToStream(TStream& S) const {
    cst::WriteZeros(S, sizeof(TCEBOXList_Rec));
    const std::int32_t n = Count();
    cst::WriteRaw(S, n);
    for (int i = 0; i < n; ++i)
        GetItems(i).SaveToStream(S);
}

} // namespace kel
