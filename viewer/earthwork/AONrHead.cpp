/*
 * Keeps the slope heads of one side by station and works out the slope's cross-section at a head.
 * CalcNrLine turns the tiers defined in FNori into FNrLine, handing the end of one tier to the
 * next as its start until the ground is met. The ground belongs to the model behind FOwner: GlPoly
 * refreshes the head's copy from it, and RebuildGround carries stored copies back. Add, Insert and
 * Delete report to that owner, while loading and assigning do not. Station lookup bisects, so the
 * list must ascend, and Add and Insert leave that order to the caller.
 */
#include "viewer/earthwork/AONrHead.h"

#include "core/base/Stream.h"
#include "core/values/ToleranceMath.h"
#include "platform/sys/KelError.h"
#include "viewer/earthwork/AOComConfig.h"
#include "viewer/earthwork/OrvODNGrd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// Reversing the points before negating the offsets keeps ascending offsets ascending: 1, 3 become
// 3, 1 and then -3, -1.
void FlipSide(TMakePolyline& p) {
    p.Reverse();
    for (int i = 0; i < p.Count(); ++i) {
        const TPointX q = p.GetPoint(i);
        p.SetPoint(i, TPointX(-q.dX, q.dY, 0));
    }
}

void WritePoly(TStream& S, const TMakePolyline& p) {
    WriteBlock(S, [&](TStream& B) { p.SaveToStream(B); });
}

void ReadPoly(TStream& S, TMakePolyline& p) {
    p.Clear();
    ReadBlock(S, [&](TStream& B) { p.LoadFromStream(B); });
}

} // namespace

// --- record ---

void TAONrHeadData_Rec::InitData() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    // -1 is neither side; NewHead replaces it with the side of the list.
    lr = -1;
    IsEarthJudge = true;
    EarthJudge = -1;
    IsAutoCalc = true;
    IsUsedMdl = true;
}

std::string TAONrHeadData_Rec::CurEarthDirName() const {
    switch (EarthDir) {
    case 0:
        return "盛";
    case 1:
        return "切";
    case 2:
        return "平";
    default:
        return "－";
    }
}

// --- head ---

TAONrHeadData::TAONrHeadData(TAONrHeadList* AOwner) : FOwner(AOwner) {
    FData.InitData();
}

TAONrHeadData::~TAONrHeadData() {
    Clear();
}

TOrvODNGrdData* TAONrHeadData::Grd() const {
    return FOwner ? FOwner->Grd() : nullptr;
}

void TAONrHeadData::Clear() {
    FData.InitData();
    FNori.InitKmEdge();
    FNrLine.NrClear();
    FGrdPoly.Clear();
    FInterPoly.Clear();
    FEarthPoly.Clear();
    FOdnConfig = nullptr;
}

// With no entry at the station, or an empty one, the stored copy stays as it was, so a loaded head
// still has its ground. The reference is to the head's own member, which a later call may rewrite.
TMakePolyline& TAONrHeadData::GlPoly() {
    if (TOrvODNGrdData* g = Grd()) {
        int i = 0;
        if (g->IndexOfSta(FData.Sta, i) && g->Items(i).Count() > 0)
            g->Items(i).GrdPoly(0, FGrdPoly, false);
    }
    return FGrdPoly;
}

void TAONrHeadData::SaveToStream(TStream& AStream) {
    WriteValue(AStream, std::uint8_t{0});
    WriteValue(AStream, static_cast<std::int32_t>(sizeof FData));
    AStream.WriteBuffer(&FData, sizeof FData);
    WriteBlock(AStream, [&](TStream& S) { FNori.SaveToStream(S); });
    WriteBlock(AStream, [&](TStream& S) { FNrLine.SaveToStream(S); });
    WritePoly(AStream, GlPoly());
    WritePoly(AStream, FInterPoly);
    WritePoly(AStream, FEarthPoly);
}

void TAONrHeadData::LoadFromStream(TStream& AStream) {
    Clear();
    std::uint8_t ver = 0;
    ReadValue(AStream, ver);
    std::int32_t n = 0;
    ReadValue(AStream, n);
    // Checked before the buffer is allocated, so a damaged length cannot ask for more memory than
    // the stream has bytes.
    if (n < 0 || n > BytesLeft(AStream))
        throw EReadError("slope head record length " + std::to_string(n) + " beyond the data");
    std::vector<std::uint8_t> b(static_cast<std::size_t>(n));
    if (n > 0)
        AStream.ReadBuffer(b.data(), n);
    // A shorter record leaves the later fields at the defaults set by Clear: 23 bytes reach
    // through EarthDir, and IsUsedMdl stays true. Bytes beyond the record's 29 are dropped.
    if (!b.empty())
        std::memcpy(&FData, b.data(), std::min(b.size(), sizeof FData));
    ReadBlock(AStream, [&](TStream& S) { FNori.LoadFromStream(S); });
    ReadBlock(AStream, [&](TStream& S) { FNrLine.LoadFromStream(S); });
    ReadPoly(AStream, FGrdPoly);
    ReadPoly(AStream, FInterPoly);
    // Data that ends here leaves FEarthPoly empty. The test relies on a stream that stops with the
    // head, such as the block per head in the list or the memory stream in Assign.
    if (!IsStreamEnd(AStream))
        ReadPoly(AStream, FEarthPoly);
}

// Copies through the stream format, so the target keeps its owner and its FOdnConfig becomes null.
// Source is not const because saving it refreshes its ground polyline.
void TAONrHeadData::Assign(TAONrHeadData& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TAONrHeadData::GetPoly(TMakePolyline& lpPoly, TAOGrdPolyType nMode) {
    lpPoly.Clear();
    if (nMode == gptDefault && FInterPoly.Count() > 0) {
        lpPoly.Assign(FInterPoly);
    } else if (nMode == gptEarthLine && FEarthPoly.Count() > 0) {
        lpPoly.Assign(FEarthPoly);
    } else {
        // Also reached when the requested polyline is empty. The ground is prolonged level by 1000
        // at both ends, so offsets -5 to 12 become -1005 to 1012 and a slope that runs past the
        // known ground can still meet it.
        lpPoly.Assign(GlPoly());
        if (lpPoly.Count() > 0) {
            const TPointX f = lpPoly.GetPoint(0), l = lpPoly.GetPoint(lpPoly.Count() - 1);
            lpPoly.InsPoint(0, TPointX(f.dX - 1000.0, f.dY, 0));
            lpPoly.AddPoint(l.dX + 1000.0, l.dY, 0);
        }
    }
    lpPoly.AdjustCapacity();
}

void TAONrHeadData::GetPoly(TMakePolyline& lpPoly, int nMode) {
    GetPoly(lpPoly, nMode == 1 ? gptGrdLine : nMode == 2 ? gptEarthLine : gptDefault);
}

bool TAONrHeadData::CalcNrLine(const TMakePolyline& lpPoly, TAONrLineList* lpNrLine, bool IsHogoLine,
                               bool IsFarSide, bool IsKInterGen) {
    TAONrLineList& lines = lpNrLine ? *lpNrLine : FNrLine;
    lines.NrClear();
    const int lr = FData.lr;
    for (int i = 0; i < FNori.ERSlpList().Count(); ++i)
        lines.GetItems(lines.Add()).SetNrInfo(lr, FNori.ERSlpList()[i]);
    // A configuration set beforehand overrides both flags passed by the caller.
    if (FOdnConfig) {
        IsHogoLine = FOdnConfig->IsHogoInterGen();
        IsKInterGen = FOdnConfig->IsKInterGen();
    }
    bool result = false;
    // When the Hogo check succeeds, the whole chain shrinks to one tier without size at the edge,
    // and no ground crossing is calculated.
    if (IsHogoLine && lines.Count() > 0 && FNori.ChkHogoLine(lpPoly)) {
        lines.SetCount(1);
        lines.GetItems(0).InitEdge(FNori.NrEdge());
        result = true;
    } else {
        TPointX P = FNori.NrEdge();
        // Indexed once here, because the same ground is searched for each tier.
        const TGroundIndex ground(lpPoly);
        for (int i = 0; i < lines.Count(); ++i) {
            TAONrLine& l = lines.GetItems(i);
            TPointX Q;
            const int r = l.NrCalc(P.dX, P.dY, ground, Q, IsFarSide, IsKInterGen);
            // The chain ends at a tier that met the ground and has no step, or whose step was
            // closed on the ground while IsKInterGen is set. A tier that met the ground but keeps
            // its step otherwise passes its end on to the next one. Tiers behind the last one are
            // cut off.
            if ((r != 0 && !l.kUmu()) || (r == 2 && l.kUmu() && IsKInterGen)) {
                lines.SetCount(i + 1);
                result = true;
                break;
            }
            P = Q;
        }
        if (!result && lines.Count() > 0) {
            // The ground was not reached, so the last tier still has its step flag; with no width
            // it would draw a step of zero length.
            TAONrLine& last = lines.GetItems(lines.Count() - 1);
            if (last.kUmu() && last.DATA()->kWidth <= 0)
                last.SetkUmu(false);
        }
        // With IsHogoLine off, the Hogo check is a last resort, tried after the tiers have failed
        // to reach the ground.
        if (!result && !IsHogoLine && lines.Count() > 0 && FNori.ChkHogoLine(lpPoly)) {
            lines.SetCount(1);
            lines.GetItems(0).InitEdge(FNori.NrEdge());
            result = true;
        }
    }
    lines.MakeLine(FNori);
    // The configuration serves one calculation; a later call without a new one uses its own
    // arguments again.
    FOdnConfig = nullptr;
    return result;
}

void TAONrHeadData::InitKmEdge(const TPointX& dNrEdge) {
    FNori.InitKmEdge();
    FNrLine.NrClear();
    TAONrLine& l = FNrLine.GetItems(FNrLine.Add());
    if (FNori.ERSlpList().Count() > 0)
        l.SetNrInfo(FData.lr, FNori.ERSlpList()[0]);
    // An empty ground gives the tier nothing to cross, so it takes its full defined size.
    TMakePolyline none;
    TPointX q;
    l.NrCalc(dNrEdge.dX, dNrEdge.dY, none, q, false, true);
    // NrCalc turns the step on for a tier that met no ground; it must be off before MakeLine,
    // which would draw it.
    l.SetkUmu(false);
    FNrLine.MakeLine(FNori);
}

// Replaces the chain with one tier from the edge to a point given by size. Side 0 goes to negative
// offsets and nEarth 0 goes down: side 0, nEarth 0, height 2 and width 3 give the end (-3, -2)
// from the edge and slope 3 / 2 = 1.5. For nEarth 2 the slope is a percentage, otherwise width per
// height, with 999 standing in when the height is zero.
void TAONrHeadData::CalcEdgeConnect(const TPointX& dNrEdge, int nEarth, double dHeight, double dWidth) {
    const double w = FData.lr == 0 ? -dWidth : dWidth;
    const double h = nEarth == 0 ? -dHeight : dHeight;
    double slp = 0;
    if (nEarth == 2)
        slp = w == 0 ? 0 : h / w * 100;
    else
        slp = h == 0 ? 999 : std::fabs(w / h);
    const TPointX e(dNrEdge.dX + w, dNrEdge.dY + h, 0);
    TAOERSlpData tier;
    tier.InitKmEdge(nEarth);
    FNrLine.NrClear();
    TAONrLine& l = FNrLine.GetItems(FNrLine.Add());
    l.SetNrInfo(FData.lr, tier);
    l.SetNrPnt(dNrEdge, e, slp);
    FNrLine.MakeLine(FNori);
}

// Collapses the chain to a point at the edge but keeps the earth type of the first defined tier,
// or 0 when there is none.
void TAONrHeadData::CalcEdgeClear(const TPointX& dNrEdge) {
    const int kind = FNori.ERSlpList().Count() > 0 ? FNori.ERSlpList()[0].Data()->TypeOfEarth : 0;
    CalcEdgeConnect(dNrEdge, kind, 0, 0);
}

// Mirrors the station within the span: from 100 to 300, station 120 becomes 280. The side swap
// expects lr to be 0 or 1.
void TAONrHeadData::ReverseSta(double ssta, double esta) {
    FData.Sta = ssta + esta - FData.Sta;
    FData.lr = 1 - FData.lr;
    FlipSide(FGrdPoly);
    FlipSide(FInterPoly);
    FlipSide(FEarthPoly);
}

// --- list ---

TAONrHeadData* TAONrHeadList::Items(int nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        return nullptr;
    return FList[static_cast<std::size_t>(nIdx)].get();
}

TAONrHeadData& TAONrHeadList::First() const {
    if (FList.empty())
        throw EListError("List index out of bounds (0)");
    return *FList.front();
}

TAONrHeadData& TAONrHeadList::Last() const {
    if (FList.empty())
        throw EListError("List index out of bounds (-1)");
    return *FList.back();
}

std::unique_ptr<TAONrHeadData> TAONrHeadList::NewHead(double dSta) {
    auto h = std::make_unique<TAONrHeadData>(this);
    h->SetSta(dSta);
    h->Setlr(FLr);
    return h;
}

int TAONrHeadList::Add(double dSta) {
    FList.push_back(NewHead(dSta));
    if (FOwner)
        FOwner->AddHeadSta(FLr, dSta);
    return Count() - 1;
}

void TAONrHeadList::Insert(int nIdx, double dSta) {
    if (nIdx < 0 || nIdx > Count())
        throw EListError("List index out of bounds (" + std::to_string(nIdx) + ")");
    FList.insert(FList.begin() + nIdx, NewHead(dSta));
    if (FOwner)
        FOwner->AddHeadSta(FLr, dSta);
}

void TAONrHeadList::Delete(int nidx) {
    if (nidx < 0 || nidx >= Count())
        throw EListError("List index out of bounds (" + std::to_string(nidx) + ")");
    // The owner is told first, while the head that supplies the station still exists.
    if (FOwner)
        FOwner->DeleteHeadSta(FLr, FList[static_cast<std::size_t>(nidx)]->Sta());
    FList.erase(FList.begin() + nidx);
}

// Without a match the result is the place to insert: for stations 10, 20, 40 and dSta 25 the
// middle 20 and its neighbour 40 enclose it, giving 2 with bFind false.
int TAONrHeadList::IndexOfSta2(double dSta, double dEps, bool& bFind) const {
    bFind = false;
    const int n = Count();
    if (n == 0)
        return 0;
    auto sta = [&](int i) { return FList[static_cast<std::size_t>(i)]->Sta(); };
    if (dSta < sta(0))
        return 0;
    if (dSta > sta(n - 1))
        return n;
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (std::fabs(dSta - sta(mid)) < dEps) {
            bFind = true;
            return mid;
        }
        if (mid + 1 < n && sta(mid) < dSta && dSta < sta(mid + 1)) {
            bFind = std::fabs(dSta - sta(mid + 1)) < dEps;
            return mid + 1;
        }
        if (dSta < sta(mid))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // Reached when the bisection finds neither a match nor an enclosing pair, as with a list out
    // of order.
    return -1;
}

void TAONrHeadList::Sort() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const std::unique_ptr<TAONrHeadData>& a, const std::unique_ptr<TAONrHeadData>& b) {
                         return CompareTol6(a->Sta(), b->Sta()) < 0;
                     });
}

void TAONrHeadList::SaveToStream(TStream& AStream) const {
    WriteValue(AStream, static_cast<std::int32_t>(Count()));
    for (const auto& h : FList)
        WriteBlock(AStream, [&](TStream& S) { h->SaveToStream(S); });
}

void TAONrHeadList::LoadFromStream(TStream& AStream) {
    FList.clear();
    std::int32_t n = 0;
    ReadValue(AStream, n);
    if (n < 0 || n > BytesLeft(AStream) / 4)
        throw EReadError("slope head count " + std::to_string(n) + " beyond the data");
    for (std::int32_t i = 0; i < n; ++i) {
        auto h = std::make_unique<TAONrHeadData>(this);
        ReadBlock(AStream, [&](TStream& S) { h->LoadFromStream(S); });
        FList.push_back(std::move(h));
    }
}

void TAONrHeadList::Assign(const TAONrHeadList& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// Mirroring turns ascending stations into descending ones, so the list is reversed as well: 100,
// 120, 200 become 200, 180, 100 and are held as 100, 180, 200. FLr changes too, so that heads
// added later get the new side.
void TAONrHeadList::ReverseSta(double ssta, double esta) {
    FLr = 1 - FLr;
    std::reverse(FList.begin(), FList.end());
    for (auto& h : FList)
        h->ReverseSta(ssta, esta);
}

void TAONrHeadList::ShiftSta(double OldSta, double NewSta) {
    for (auto& h : FList)
        h->ShiftSta(OldSta, NewSta);
}

void TAONrHeadList::RebuildGround() {
    TOrvODNGrdData* g = Grd();
    if (!g)
        return;
    for (auto& h : FList) {
        int i = 0;
        if (g->IndexOfSta(h->Sta(), i))
            continue;
        if (i < 0)
            i = g->Count();
        g->InsertSta(i, h->Sta());
        // The raw polyline is needed here: GlPoly would find the entry just inserted and refresh
        // the head's copy from it before it could be stored.
        if (g->Items(i).Count() > 0)
            g->Items(i).GetPoly(0).Assign(h->GrdPolyRaw());
    }
}

} // namespace kel
