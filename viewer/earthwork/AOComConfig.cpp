/*
 * Holds the earthwork settings of one route, moves them to and from a stream, picks the slope
 * style that applies at a station, and samples the existing ground of cross-sections from a
 * drawing. The packed record carries the plain values, and the surrounding class adds the style
 * list, the standard rows and the file reference. Both ground samplers take their offset limits,
 * and their default mode, from that record. A station range is opened with BeginStaRange, queried
 * per station and closed with EndStaRange.
 */
#include "viewer/earthwork/AOComConfig.h"

#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "engine/dovcalc/DovCalcExports.h"
#include "engine/drawing/PolyInterXyd.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/Tesksk20.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace kel {

namespace {

void ReadBool(TStream& S, Bool8& b) {
    std::uint8_t v = 0;
    ReadValue(S, v);
    b.v = v;
}

void WriteBool(TStream& S, Bool8 b) {
    WriteValue(S, b.v);
}

// The record is packed: its fields are read through values.
double ReadD(TStream& S) {
    double v = 0;
    ReadValue(S, v);
    return v;
}

std::int32_t ReadI(TStream& S) {
    std::int32_t v = 0;
    ReadValue(S, v);
    return v;
}

// Room for the first attempt of the single-station CalcPoly; a section with more crossings costs a
// second call.
constexpr int kGroundBuffer = 5120;

} // namespace

// --- record ---

void TAOComConfig_Rec::InitData() {
    IsAll = true;
    Sta1 = 0;
    Sta2 = 0;
    LPit = 20;
    const double rl[5] = {20, 50, 100, 200, 1000}, rp[5] = {1, 2, 4, 5, 10};
    for (int i = 0; i < 5; ++i) {
        RLen[i] = rl[i];
        RPit[i] = rp[i];
    }
    IsSyu = IsSp = IsOfk = IsJsf = true;
    IsKm = false;
    IsPtn = true;
    IsTin = false;
    // 6 is 2 | 4, so vector figures and TIN are both sampled by default.
    FCalcMode = 6;
    dd1 = -50;
    dd2 = 50;
    IsZeroSkip = true;
    IsHogoInclude = true;
    LYoyu[0] = RYoyu[0] = 0.5;
    LYoyu[1] = RYoyu[1] = 1.0;
    IsKInterGen = true;
    IsHogoInterGen = false;
}

void TAOComConfig_Rec::SaveToStream(TStream& S) const {
    WriteBool(S, IsAll);
    WriteValue(S, Sta1);
    WriteValue(S, Sta2);
    // Three fixed doubles fill the 24 bytes that LoadFromStream skips; dropping them would shift
    // every later field.
    for (int i = 0; i < 3; ++i)
        WriteValue(S, 20.0);
    for (Bool8 b : {IsSyu, IsSp, IsOfk, IsJsf, IsKm, IsPtn})
        WriteBool(S, b);
    WriteValue(S, FCalcMode);
    WriteValue(S, dd1);
    WriteValue(S, dd2);
    WriteBool(S, IsZeroSkip);
    WriteBool(S, IsHogoInclude);
    // Marks that the pitches follow: the loader reads LPit and the five pairs only for a value
    // above 0.
    WriteValue(S, std::int32_t{1});
    WriteValue(S, LPit);
    for (int i = 0; i < 5; ++i) {
        WriteValue(S, RLen[i]);
        WriteValue(S, RPit[i]);
    }
    for (double v : {LYoyu[0], LYoyu[1], RYoyu[0], RYoyu[1]})
        WriteValue(S, v);
    WriteBool(S, IsTin);
    WriteBool(S, IsKInterGen);
    WriteBool(S, IsHogoInterGen);
}

// Fields must be read in exactly the order SaveToStream writes them. A block that ends early
// leaves the remaining fields as they were before the call, which is why
// TAOComConfig::LoadFromStream sets the defaults first.
void TAOComConfig_Rec::LoadFromStream(TStream& S) {
    ReadBool(S, IsAll);
    Sta1 = ReadD(S);
    Sta2 = ReadD(S);
    ReadSkip(S, 24);
    ReadBool(S, IsSyu);
    ReadBool(S, IsSp);
    ReadBool(S, IsOfk);
    ReadBool(S, IsJsf);
    ReadBool(S, IsKm);
    ReadBool(S, IsPtn);
    FCalcMode = ReadI(S);
    dd1 = ReadD(S);
    dd2 = ReadD(S);
    ReadBool(S, IsZeroSkip);
    ReadBool(S, IsHogoInclude);
    if (IsStreamEnd(S))
        return;
    std::int32_t marker = 0;
    ReadValue(S, marker);
    // With a marker of 0 or less the pitches keep their values and the margins are expected
    // directly after it.
    if (marker > 0) {
        LPit = ReadD(S);
        for (int i = 0; i < 5; ++i) {
            RLen[i] = ReadD(S);
            RPit[i] = ReadD(S);
        }
    }
    if (IsStreamEnd(S))
        return;
    LYoyu[0] = ReadD(S);
    LYoyu[1] = ReadD(S);
    RYoyu[0] = ReadD(S);
    RYoyu[1] = ReadD(S);
    if (IsStreamEnd(S))
        return;
    ReadBool(S, IsTin);
    if (IsStreamEnd(S))
        return;
    ReadBool(S, IsKInterGen);
    if (IsStreamEnd(S))
        return;
    ReadBool(S, IsHogoInterGen);
}

// The whole record is copied and the range put back afterwards, so a field added later is carried
// over without a change here.
void TAOComConfig_Rec::SetComConfig(const TAOComConfig_Rec& lpSrc) {
    const Bool8 all = IsAll;
    const double s1 = Sta1, s2 = Sta2;
    *this = lpSrc;
    IsAll = all;
    Sta1 = s1;
    Sta2 = s2;
}

// Without an alignment the stored stations come back unordered and unclipped. IsAll takes
// precedence over bLimit.
void TAOComConfig_Rec::GetSta(const TTeskSYU* SyuData, double& dSta1, double& dSta2, bool bLimit) const {
    dSta1 = Sta1;
    dSta2 = Sta2;
    if (!SyuData)
        return;
    if (IsAll) {
        dSta1 = SyuData->ssta;
        dSta2 = SyuData->esta;
        return;
    }
    if (!bLimit)
        return;
    if (dSta1 > dSta2)
        std::swap(dSta1, dSta2);
    // On an alignment from 0 to 100, a stored 120 to 80 is first ordered to 80..120 and then
    // clipped to 80..100, while 150..200 does not overlap and gives 0..100. Ranges that only touch
    // at an end count as overlapping.
    if (dSta2 >= SyuData->ssta && dSta1 <= SyuData->esta) {
        dSta1 = std::max(dSta1, SyuData->ssta);
        dSta2 = std::min(dSta2, SyuData->esta);
    } else {
        dSta1 = SyuData->ssta;
        dSta2 = SyuData->esta;
    }
}

// Bits 2, 4 and 8 of FCalcMode become set members; zero skipping comes from its own flag, not from
// a bit.
TJO_CalcModes TAOComConfig_Rec::GetCalcMode() const noexcept {
    TJO_CalcModes m;
    if (IsZeroSkip)
        m.Include(jocmSkipZero);
    if (FCalcMode & 2)
        m.Include(jocmShapeVect);
    if (FCalcMode & 4)
        m.Include(jocmShapeTIN);
    if (FCalcMode & 8)
        m.Include(jocmVertexOnly);
    return m;
}

// Rebuilds FCalcMode from the three known bits, so any other bit it held is dropped.
void TAOComConfig_Rec::SetCalcMode(TJO_CalcModes Value) noexcept {
    IsZeroSkip = Value.Has(jocmSkipZero);
    FCalcMode = (Value.Has(jocmShapeVect) ? 2 : 0) | (Value.Has(jocmShapeTIN) ? 4 : 0) |
                (Value.Has(jocmVertexOnly) ? 8 : 0);
}

std::int32_t TAOComConfig_Rec::DispGetCalcMode() const noexcept {
    // The vertex-only bit 8 is masked out; both shape bits set and neither set give the same 0.
    const std::int32_t shape = FCalcMode & 6;
    return shape == 2 ? 1 : shape == 4 ? 2 : 0;
}

void TAOComConfig_Rec::DispSetCalcMode(std::int32_t Value) noexcept {
    // Bit 8 survives each choice: a mode of 12 becomes 10 for value 1. Values other than 0, 1 and
    // 2 leave the mode unchanged.
    if (Value == 0)
        FCalcMode |= 6;
    else if (Value == 1)
        FCalcMode = (FCalcMode & 8) | 2;
    else if (Value == 2)
        FCalcMode = (FCalcMode & 8) | 4;
}

void TAOComConfig_Rec::SetSk20Pit(TSk20SyuPit_Rec& lpRec) const {
    lpRec.Init(LPit);
    for (int i = 0; i < 5; ++i)
        lpRec.Add(RLen[i], RPit[i]);
}

// --- configuration ---

TAOComConfig::TAOComConfig() {
    Clear();
}

TAOComConfig::~TAOComConfig() {
    Clear();
}

void TAOComConfig::Clear() {
    // Zeroed before the defaults are set, so a field InitData does not assign would start at zero.
    std::memset(static_cast<void*>(&FData), 0, sizeof FData);
    FData.InitData();
    FMstList.Clear();
    FStdNori.Clear();
    FFileName.clear();
    FIsNone = false;
    FFileID = -1;
}

void TAOComConfig::InitData() {
    FData.InitData();
    FMstList.InitData();
}

void TAOComConfig::SaveToStream(TStream& AStream) const {
    // A leading version byte, which loading reads but does not branch on.
    WriteValue(AStream, std::uint8_t{0});
    // Each part gets a block of its own; the record's loader depends on this, as its end-of-data
    // tests must stop at the end of the record.
    WriteBlock(AStream, [&](TStream& S) { FData.SaveToStream(S); });
    WriteBlock(AStream, [&](TStream& S) { FMstList.SaveToStream(S); });
    WriteBlock(AStream, [&](TStream& S) { FStdNori.SaveToStream(S); });
    WriteUString(AStream, FFileName);
    WriteValue(AStream, FFileID);
    WriteBoolean(AStream, FIsNone);
}

// Clearing first gives older or shorter data its defaults: a stream ending after the name leaves
// the id at -1 and IsNone false.
void TAOComConfig::LoadFromStream(TStream& AStream) {
    Clear();
    std::uint8_t ver = 0;
    ReadValue(AStream, ver);
    ReadBlock(AStream, [&](TStream& S) { FData.LoadFromStream(S); });
    ReadBlock(AStream, [&](TStream& S) { FMstList.LoadFromStream(S); });
    ReadBlock(AStream, [&](TStream& S) { FStdNori.LoadFromStream(S); });
    ReadUString(AStream, FFileName);
    if (!IsStreamEnd(AStream))
        ReadValue(AStream, FFileID);
    if (!IsStreamEnd(AStream)) {
        std::uint8_t b = 0;
        ReadValue(AStream, b);
        FIsNone = b != 0;
    }
    FFileName = ProjectDataFileName(FFileName);
}

// Copies by saving and reloading, so exactly what the stream form holds is transferred; a station
// range in progress is not.
void TAOComConfig::Assign(const TAOComConfig& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TAOComConfig::SetComConfig(const TAOComConfig& lpSrc) {
    if (&lpSrc == this)
        return;
    FData.SetComConfig(lpSrc.FData);
    FMstList.Assign(lpSrc.FMstList);
    // The source's name is taken through FileName(), hence empty while its IsNone holds. The
    // members are set directly because SetFileName would reset the id.
    FFileName = lpSrc.FileName();
    FFileID = lpSrc.FFileID;
}

TAONoriMstData& TAOComConfig::FindNoriMst(int nlr, double dSta, std::int32_t& AFastEarth,
                                          std::int32_t& AFixEarthDir) {
    const TAOPtnStdNoriList& l = FStdNori.GetItems(nlr);
    // The side's own style and earth type stand unless a row below replaces them.
    std::int32_t idx = l.DataIndex();
    AFastEarth = l.FastEarth();
    AFixEarthDir = -1;
    for (int i = 0; i < l.Count(); ++i) {
        const TAOPtnStdNoriData* r = l.GetItems(i);
        // IsRange gives 0 for a station the row covers. The first such row wins, so row order
        // decides between overlapping rows.
        if (r->IsNrNone() || r->IsRange(dSta) != 0)
            continue;
        idx = r->DataIndex();
        AFastEarth = r->FastEarth();
        AFixEarthDir = r->FixEarthDir() == fedFill ? 0 : r->FixEarthDir() == fedCut ? 1 : -1;
        break;
    }
    return FMstList.IndexOfData(idx);
}

bool TAOComConfig::CalcPoly(TPlotCtl* lpPlot, TTeskSYU* lpSyu, double dSta, TMakePolyline& lpPoly,
                            TJO_CalcModes ACalcMode) {
    lpPoly.Clear();
    if (!lpPlot)
        return false;
    // An empty mode means the caller chose none; the configuration's is used.
    if (ACalcMode.Bits == 0)
        ACalcMode = CalcMode();
    std::vector<TInterXYD> buf(kGroundBuffer);
    std::int32_t cap = kGroundBuffer;
    std::int32_t n =
        brelDovInter_AOW4(lpPlot, lpSyu, dSta, FData.dd1, FData.dd2, ACalcMode.Bits, &cap, buf.data());
    // cap goes in as the buffer size and comes back as the size needed. A negative result without
    // a larger cap is not retried and yields no points.
    if (n < 0 && cap > static_cast<std::int32_t>(buf.size())) {
        // The section holds more crossings than the buffer: once more with
        // room for all of them.
        buf.resize(static_cast<std::size_t>(cap));
        n = brelDovInter_AOW4(lpPlot, lpSyu, dSta, FData.dd1, FData.dd2, ACalcMode.Bits, &cap, buf.data());
    }
    for (std::int32_t i = 0; i < n && i < static_cast<std::int32_t>(buf.size()); ++i)
        lpPoly.AddPoint(buf[static_cast<std::size_t>(i)].Key, buf[static_cast<std::size_t>(i)].Pnt.dZ, 0);
    return lpPoly.Count() > 0;
}

bool TAOComConfig::CalcPoly(TPlotCtl* lpPlot, TTeskSYU* lpSyu, const std::vector<double>& aSta,
                            TPolylineList& lpPoly, TJO_CalcModes ACalcMode, bool bShowProgress) {
    lpPoly.Clear();
    if (aSta.empty())
        return false;
    // The lines are added before the drawing is checked, so a caller without one still gets a
    // line, though empty, per station.
    for (std::size_t i = 0; i < aSta.size(); ++i)
        lpPoly.Add();
    if (!lpPlot)
        return false;
    if (ACalcMode.Bits == 0)
        ACalcMode = CalcMode();
    // The result object lives by its reference count.
    auto release = [](TPolyInterXyd* p) { p->Release(); };
    std::unique_ptr<TPolyInterXyd, decltype(release)> holder(new TPolyInterXyd, release);
    TPolyInterXyd& res = *holder;
    // Takes the reference that the holder's Release gives back on leaving.
    res.AddRef();
    for (double s : aSta)
        res.AddSectSta(s, true);
    brelDovPolyInter_AOW4(lpPlot, lpSyu, FData.dd1, FData.dd2, ACalcMode.Bits, bShowProgress, &res);
    // Sections and lines are paired by index; the smaller count keeps both in bounds. The result
    // is true even when every line stays empty.
    const std::int32_t ns = std::min<std::int32_t>(res.GetCount(), lpPoly.Count());
    for (std::int32_t i = 0; i < ns; ++i)
        for (std::int32_t j = 0; j < res.GetInterCount(i); ++j)
            lpPoly.Items(i).AddPoint(res.Getdd(i, j), res.GetXyd(i, j)->Pnt.dZ, 0);
    return true;
}

// Mirrors the range about the alignment's middle: for 0 to 100, a range of 10..30 becomes 70..90.
// The ends swap roles so the lower stays first, and offsets -50..20 likewise become -20..50.
void TAOComConfig::ReverseSta(double ssta, double esta) {
    const double m = (ssta + esta) / 2;
    const double s1 = FData.Sta1, s2 = FData.Sta2;
    FData.Sta1 = 2 * m - s2;
    FData.Sta2 = 2 * m - s1;
    const double d1 = FData.dd1, d2 = FData.dd2;
    FData.dd1 = -d2;
    FData.dd2 = -d1;
    FStdNori.ReverseSta(ssta, esta);
}

void TAOComConfig::ShiftSta(double OldSta, double NewSta) {
    FData.Sta1 += NewSta - OldSta;
    FData.Sta2 += NewSta - OldSta;
    FStdNori.ShiftSta(OldSta, NewSta);
}

// A null alignment leaves no range open, and IsStaRange then accepts every station.
void TAOComConfig::BeginStaRange(const TTeskSYU* lpSyu) {
    EndStaRange();
    if (!lpSyu)
        return;
    FData.GetSta(lpSyu, FStaRange1, FStaRange2, true);
    FIsStaRange = true;
}

bool TAOComConfig::IsStaRange(double dSta) const noexcept {
    if (!FIsStaRange)
        return true;
    // The 1e-8 margin keeps stations at either end from being lost to rounding.
    return FStaRange1 - 1e-8 <= dSta && dSta <= FStaRange2 + 1e-8;
}

void TAOComConfig::EndStaRange() noexcept {
    FIsStaRange = false;
    FStaRange1 = FStaRange2 = 0;
}

} // namespace kel
