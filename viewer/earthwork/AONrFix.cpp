/*
 * Keeps the slope tiers of one road side fixed by station, in four levels: a tier, the tiers of
 * one station, a group of stations, and the list of groups. Data enters from calculated heads,
 * from earthwork definitions or from a stream, and is then cut, split, merged, mirrored or shifted
 * by station. The searches need ascending stations within a group, and insertion by index does not
 * check that. Parts are held through pointers, so references to them survive growth of the
 * containers. Plan-file settings are looked up and renamed by file name at the end.
 */
#include "viewer/earthwork/AONrFix.h"

#include "core/base/DebugOutput.h"
#include "core/base/Stream.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "platform/mathul/Mathul.h"
#include "viewer/earthwork/AONrHead.h"
#include "viewer/earthwork/AONrLine.h"
#include "viewer/earthwork/AOPtnKinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

[[noreturn]] void ListIndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Int32 size n, then n bytes of which the first min(n, size) go over the
// cleared record.
template <class R> void ReadSized(TStream& S, R& Rec) {
    std::int32_t n = 0;
    ReadValue(S, n);
    // Has to precede the allocation below, so that a negative or oversized length ends in
    // EReadError.
    if (n < 0 || n > BytesLeft(S))
        throw EReadError("record length " + std::to_string(n) + " beyond the data");
    std::memset(static_cast<void*>(&Rec), 0, sizeof Rec);
    std::vector<std::uint8_t> b(static_cast<std::size_t>(n));
    if (n > 0) {
        S.ReadBuffer(b.data(), n);
        std::memcpy(&Rec, b.data(), std::min(b.size(), sizeof Rec));
    }
}

// Stores the present record size in front of the bytes, which lets ReadSized accept a record that
// is shorter or longer than the one in memory.
template <class R> void WriteSized(TStream& S, const R& Rec) {
    WriteValue(S, static_cast<std::int32_t>(sizeof Rec));
    S.WriteBuffer(&Rec, sizeof Rec);
}

// Each counted item follows as a block that takes at least its four-byte length, so 40 remaining
// bytes allow a count of 10 at most. Refusing a larger count here keeps the callers from creating
// items for data that cannot be there.
std::int32_t ReadCount(TStream& S, const char* What) {
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || n > BytesLeft(S) / 4)
        throw EReadError(std::string(What) + " count " + std::to_string(n) + " beyond the data");
    return n;
}

// Two equal stations leave no interval to interpolate over; the first value is returned and
// nubHDaiked is not called.
double Lerp(double s1, double v1, double s2, double v2, double s) {
    if (s1 == s2)
        return v1;
    return nubHDaiked(s1, v1, s2, v2, s);
}

// Folds the ASCII letters a to z and compares all other bytes as they are, so accented or
// full-width letters that differ in case count as different.
bool SameNameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// --- one fixed tier ---

void TAONrFixLine::Clear() {
    std::memset(static_cast<void*>(&FData), 0, sizeof FData);
}

// Writes the record alone. FnhWidth and FnhHeight are not part of the stream and survive only
// through CopyAll.
void TAONrFixLine::SaveToStream(TStream& S) const {
    WriteSized(S, FData);
}

void TAONrFixLine::LoadFromStream(TStream& S) {
    ReadSized(S, FData);
}

// The source is written out completely before anything is read back, so assigning a tier to itself
// works. FnhWidth and FnhHeight keep the values of this tier; use CopyAll where they matter.
void TAONrFixLine::Assign(const TAONrFixLine& Source) {
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TAONrFixLine::CopyAll(const TAONrFixLine& S) {
    FData = S.FData;
    FnhWidth = S.FnhWidth;
    FnhHeight = S.FnhHeight;
}

// Takes a tier from the earthwork definition. Mode 2 is described by width and slope, other modes
// by height, slope ratio and the berm after the tier. The fields of the mode not used are left
// untouched, and the caller decides through kUmu whether a berm follows.
void TAONrFixLine::MakeERSlpLine(const TAOERSlpData& lpERSlp, bool kUmu) {
    const TAOERSlpData_Rec& t = *lpERSlp.Data();
    FData.NrDirect = t.TypeOfEarth;
    FData.NrType = t.nMode;
    if (t.nMode == 2) {
        FData.hWidth = t.hWidth;
        FData.hSlp = t.hSlp;
    } else {
        FData.nHeight = t.nHeight;
        FData.nSlp = t.nSlp;
        FData.kWidth = t.kWidth;
        FData.kSlp = t.kSlp;
    }
    FData.kUmu = kUmu;
}

void TAONrFixLine::MakeFixLine(const TAONrLine& lpNrLine) {
    const TAONrLine_Rec& d = *lpNrLine.DATA();
    FData.NrDirect = d.NrDirect;
    FData.NrType = d.NrType;
    if (d.NrType == 2) {
        FData.hWidth = d.ANWidth;
        FData.hSlp = d.hSlp;
    } else {
        FData.nHeight = d.ANHeight;
        FData.nSlp = d.nSlp;
    }
    // The size comes from nHeight and hWidth of the calculated line, whereas the record above took
    // ANHeight or ANWidth. The two can therefore differ, and FnhWidth and FnhHeight should not be
    // recomputed from this record.
    CalcNrSize(d.lr, d.NrType, d.NrDirect, d.nHeight, d.nSlp, d.hWidth, d.hSlp, FnhWidth, FnhHeight);
    FData.kUmu = d.kUmu;
    FData.kWidth = d.kWidth;
    FData.kSlp = d.kSlp;
}

void TAONrFixLine::MakeFixKmEdge(const TAONrFixLine& lpNrFixLine) {
    MakeFixNrShift(lpNrFixLine, true);
}

// With IsShift set the tier collapses to zero size and loses its berm, but keeps its type,
// direction and the slopes nSlp and hSlp. FnhWidth and FnhHeight also stay as copied. Without it
// this is a plain copy.
void TAONrFixLine::MakeFixNrShift(const TAONrFixLine& lpNrFixLine, bool IsShift) {
    CopyAll(lpNrFixLine);
    if (!IsShift)
        return;
    FData.hWidth = 0;
    FData.nHeight = 0;
    FData.kWidth = 0;
    FData.kSlp = 0;
    FData.kUmu = false;
}

void TAONrFixLine::CalcNrLine(int lr, double& dw, double& dh) const {
    CalcNrSize(lr, FData.NrType, FData.NrDirect, FData.nHeight, FData.nSlp, FData.hWidth, FData.hSlp, dw, dh);
}

void TAONrFixLine::CalcStepLine(int lr, double& dw, double& dh) const {
    CalcStepSize(lr, FData.kWidth, FData.kSlp, dw, dh);
}

// Turns an offset back into the form the tier type uses. For type 2 the slope is a percentage of
// the width: dw 4 and dh 0.2 give 5. For other types it is width per height: dw 7.5 and dh 5 give
// 1.5. A zero divisor gives slope 0.
void TAONrFixLine::SetNrLine(double dw, double dh) {
    if (FData.NrType == 2) {
        FData.hWidth = dw;
        FData.hSlp = std::fabs(dw) > 0 ? dh / dw * 100 : 0;
    } else {
        FData.nHeight = dh;
        FData.nSlp = std::fabs(dh) > 0 ? dw / dh : 0;
    }
}

std::string FixLineTypeName(const TAONrFixLine_Rec& R) {
    if (R.NrType == 2)
        return "平";
    return R.NrDirect != 0 ? "切" : "盛";
}

// --- the tiers of one station ---

TAONrFixLineList::TAONrFixLineList() {
    Clear();
}

// Grows and shrinks at the end. Zero or less removes the tiers but, unlike Clear, leaves the
// station record and FHogo in place.
void TAONrFixLineList::SetCount(int n) {
    if (n <= 0) {
        FList.clear();
        return;
    }
    while (Count() < n)
        AddLine();
    while (Count() > n)
        FList.pop_back();
}

TAONrFixLine& TAONrFixLineList::GetItems(int idx) const {
    if (idx < 0 || idx >= Count())
        ListIndexError(idx);
    return *FList[static_cast<std::size_t>(idx)];
}

// The reference stays valid while more tiers are added, because the vector moves the pointers and
// not the tiers.
TAONrFixLine& TAONrFixLineList::AddLine() {
    FList.push_back(std::make_unique<TAONrFixLine>());
    return *FList.back();
}

void TAONrFixLineList::Clear() {
    std::memset(static_cast<void*>(&FData), 0, sizeof FData);
    FList.clear();
    FHogo.Clear();
}

void TAONrFixLineList::SaveToStream(TStream& S) const {
    WriteSized(S, FData);
    WriteBlock(S, [&](TStream& B) { FHogo.SaveToStream(B); });
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const auto& l : FList)
        WriteBlock(S, [&](TStream& B) { l->SaveToStream(B); });
}

void TAONrFixLineList::LoadFromStream(TStream& S) {
    Clear();
    ReadSized(S, FData);
    ReadBlock(S, [&](TStream& B) { FHogo.LoadFromStream(B); });
    const std::int32_t n = ReadCount(S, "fixed slope line");
    for (std::int32_t i = 0; i < n; ++i) {
        TAONrFixLine& l = AddLine();
        ReadBlock(S, [&](TStream& B) { l.LoadFromStream(B); });
    }
}

// The new tiers are built from streamed records, so FnhWidth and FnhHeight of the source do not
// come across.
void TAONrFixLineList::Assign(const TAONrFixLineList& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TAONrFixLineList::Copy(const TAONrFixLineList& ANrFixLineList, double dSta) {
    Assign(ANrFixLineList);
    FData.Sta = dSta;
}

// Every tier but the last is marked as followed by a berm: three tiers get true, true, false. The
// station thus shows the whole definition, not the part a calculation used.
void TAONrFixLineList::MakeEarthToFixLine(double ASta, std::int32_t AEarthDir, const TAOEarth& lpEarth) {
    Clear();
    FData.Sta = ASta;
    FData.EarthDir = AEarthDir;
    FHogo.Assign(lpEarth.Hogo());
    const TAOERSlpList& t = lpEarth.ERSlpList();
    for (int i = 0; i < t.Count(); ++i)
        AddLine().MakeERSlpLine(t[i], i + 1 < t.Count());
}

void TAONrFixLineList::MakeFixLine(double ASta, std::int32_t AEarthDir, const TAOEarth& lpEarth,
                                   const TAONrLineList& lpNrLine) {
    Clear();
    FData.Sta = ASta;
    FData.EarthDir = AEarthDir;
    FHogo.Assign(lpEarth.Hogo());
    for (int i = 0; i < lpNrLine.Count(); ++i)
        AddLine().MakeFixLine(lpNrLine.GetItems(i));
}

// Src has to be another list, because Clear empties this one before Src is read. The marks
// IsKmEdge, IsShift and IsShiftDiv are not taken over; the caller sets the one it needs.
void TAONrFixLineList::TakeHead(double ASta, const TAONrFixLineList& Src) {
    Clear();
    FData.Sta = ASta;
    FData.EarthDir = Src.FData.EarthDir;
    FHogo.Assign(Src.FHogo);
}

// The edge keeps just the first tier, collapsed to zero size, so the slope runs out to nothing at
// this station. A source without tiers gives an edge without tiers.
void TAONrFixLineList::MakeFixKmEdge(double ASta, const TAONrFixLineList& lpNrFixLine) {
    TakeHead(ASta, lpNrFixLine);
    FData.IsKmEdge = true;
    if (lpNrFixLine.Count() > 0)
        AddLine().MakeFixKmEdge(lpNrFixLine.GetItems(0));
}

// Keeps the tiers up to nShift and collapses that last one. With four tiers and nShift 1, tier 0
// is copied whole, tier 1 has zero size, and tiers 2 and 3 are dropped. The index is tested before
// TakeHead, so a refused call leaves this list unchanged.
void TAONrFixLineList::MakeFixNrShift(double ASta, const TAONrFixLineList& lpNrFixLine, int nShift) {
    if (nShift < 0 || nShift >= lpNrFixLine.Count())
        throw ENrFixLineError("段差の法面 " + std::to_string(nShift) + " がありません (" +
                              std::to_string(lpNrFixLine.Count()) + " 段)");
    TakeHead(ASta, lpNrFixLine);
    FData.IsShift = true;
    for (int i = 0; i <= nShift; ++i)
        AddLine().MakeFixNrShift(lpNrFixLine.GetItems(i), i == nShift);
}

// Copies the tiers at full size and differs from a plain copy in the IsShiftDiv mark and the head
// rebuilt by TakeHead.
void TAONrFixLineList::MakeFixNrShiftDiv(double ASta, const TAONrFixLineList& lpNrFixLine) {
    TakeHead(ASta, lpNrFixLine);
    FData.IsShiftDiv = true;
    for (int i = 0; i < lpNrFixLine.Count(); ++i)
        AddLine().MakeFixNrShift(lpNrFixLine.GetItems(i), false);
}

// Builds the station between List1 and List2. Types, directions and values that are not
// interpolated come from the nearer list: between 100 and 120, station 105 uses List1, while 110
// is a tie and uses List2. The result has as many tiers as the shorter list, so surplus tiers of
// the longer one are dropped.
void TAONrFixLineList::MakeDaikei(double ASta, const TAONrFixLineList& List1, const TAONrFixLineList& List2) {
    const double s1 = List1.Sta(), s2 = List2.Sta();
    const TAONrFixLineList& tpl = std::fabs(ASta - s1) < std::fabs(ASta - s2) ? List1 : List2;
    auto lerp = [&](double a, double b) { return Lerp(s1, a, s2, b, ASta); };
    // The template may be one of the sources: take its parts first.
    TAONrFixLineList_Rec rec = tpl.FData;
    TAOHogoWidth hogo;
    hogo.Assign(tpl.FHogo);
    std::vector<TAONrFixLine> lines(static_cast<std::size_t>(std::min(List1.Count(), List2.Count())));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TAONrFixLine& a = List1.GetItems(static_cast<int>(i));
        const TAONrFixLine& b = List2.GetItems(static_cast<int>(i));
        TAONrFixLine& n = lines[i];
        n.CopyAll(tpl.GetItems(static_cast<int>(i)));
        TAONrFixLine_Rec& d = n.FData;
        if (d.NrType == 2) {
            d.hWidth = lerp(a.FData.hWidth, b.FData.hWidth);
            d.hSlp = lerp(a.FData.hSlp, b.FData.hSlp);
        } else {
            d.nHeight = lerp(a.FData.nHeight, b.FData.nHeight);
            d.nSlp = lerp(a.FData.nSlp, b.FData.nSlp);
        }
        const bool ka = a.FData.kUmu, kb = b.FData.kUmu;
        // A berm on one side alone is interpolated against zero width and slope, so it tapers off
        // towards the side that has none.
        if (ka || kb) {
            d.kUmu = true;
            d.kWidth = lerp(ka ? a.FData.kWidth : 0.0, kb ? b.FData.kWidth : 0.0);
            d.kSlp = lerp(ka ? a.FData.kSlp : 0.0, kb ? b.FData.kSlp : 0.0);
        }
        n.FnhWidth = lerp(a.FnhWidth, b.FnhWidth);
        n.FnhHeight = lerp(a.FnhHeight, b.FnhHeight);
    }
    const bool sameHogo = List1.FHogo.SameData(List2.FHogo);
    // Copied by value because Clear below would empty them if this list were List1 or List2.
    TAOHogoWidth_Rec h1 = *List1.FHogo.Data(), h2 = *List2.FHogo.Data();
    Clear();
    FData.Sta = ASta;
    // The station marks are not restored from rec, so an interpolated list is an ordinary one even
    // when its template was an edge or a shift.
    FData.EarthDir = rec.EarthDir;
    FHogo.Assign(hogo);
    // Equal settings are kept as the template has them. If they differ, IsHogo is forced on and
    // the widths and slopes run from one list to the other; the remaining fields stay those of the
    // template.
    if (!sameHogo) {
        TAOHogoWidth_Rec& h = *FHogo.Data();
        h.IsHogo = true;
        h.dWidth = lerp(h1.dWidth, h2.dWidth);
        h.dWidth1 = lerp(h1.dWidth1, h2.dWidth1);
        h.dSlope1 = lerp(h1.dSlope1, h2.dSlope1);
        h.dSlope2 = lerp(h1.dSlope2, h2.dSlope2);
    }
    for (const TAONrFixLine& l : lines)
        AddLine().CopyAll(l);
}

// Sums the offsets from the start of tier 0 to the end of tier nIdx. For nIdx 1 that is tier 0,
// its berm, tier 1, and the berm of tier 1 only with withLastBerm. A negative nIdx gives the
// origin. An nIdx past the end stops at the last tier, whose berm then counts regardless of
// withLastBerm.
TPointX TAONrFixLineList::Edge(int lr, int nIdx, bool withLastBerm) const {
    double x = 0, y = 0;
    for (int idx = 0; idx <= nIdx && idx < Count(); ++idx) {
        const TAONrFixLine& l = GetItems(idx);
        double dw = 0, dh = 0;
        l.CalcNrLine(lr, dw, dh);
        x += dw;
        y += dh;
        if (l.kUmu() && (withLastBerm || idx != nIdx)) {
            l.CalcStepLine(lr, dw, dh);
            x += dw;
            y += dh;
        }
    }
    return TPointX(x, y, 0);
}

// Later tests overrule earlier ones: IsCrossTin wins over the shift marks, and those win over
// IsKmEdge.
std::string TAONrFixLineList::DataTypeName() const {
    std::string r = "－";
    if (FData.IsKmEdge)
        r = "境";
    if (FData.IsShift || FData.IsShiftDiv)
        r = "段";
    if (FData.IsCrossTin)
        r = "地";
    return r;
}

// --- a group ---

TAONrFixHeads::TAONrFixHeads(TAONrFixHeadList* AHeadList, bool AIsNrNone, std::int32_t AEarthDir)
    : FHeadList(AHeadList), FIsNrNone(AIsNrNone), FEarthDir(AEarthDir),
      FHeiData(std::make_unique<THeiData>()), FHeiHogo(std::make_unique<THeiData>()),
      FHeiHogoBtm(std::make_unique<THeiData>()), FHeiHogoAsc(std::make_unique<THeiData>()),
      FHeiRohai(std::make_unique<THeiData>()), FHeiNrKdn(std::make_unique<THeiData>()),
      FJsfData(std::make_unique<TJsfData>()), FPlotList(std::make_unique<TPolylineList>()) {
    Clear();
}

TAONrFixHeads::~TAONrFixHeads() {
    Clear();
}

int TAONrFixHeads::lr() const noexcept {
    return FHeadList ? FHeadList->lr() : 0;
}

void TAONrFixHeads::SetCount(int n) {
    if (n <= 0) {
        FList.clear();
        return;
    }
    while (Count() < n)
        FList.push_back(std::make_unique<TAONrFixLineList>());
    while (Count() > n)
        FList.pop_back();
}

TAONrFixLineList& TAONrFixHeads::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        ListIndexError(Idx);
    return *FList[static_cast<std::size_t>(Idx)];
}

bool TAONrFixHeads::IsFlat() const {
    for (const auto& l : FList)
        if (l->EarthDir() == 2)
            return true;
    return false;
}

// Drops the stations and the data derived from them. FIsNrNone and FEarthDir stay, so the group
// can be refilled under the same heading.
void TAONrFixHeads::Clear() {
    FList.clear();
    ClearHeiData();
    ClearJsfData();
    FTag = 0;
}

void TAONrFixHeads::ClearHeiData() {
    for (THeiData* h : {FHeiData.get(), FHeiHogo.get(), FHeiHogoBtm.get(), FHeiHogoAsc.get(), FHeiRohai.get(),
                        FHeiNrKdn.get()})
        h->Clear();
    FPlotList->Clear();
}

void TAONrFixHeads::ClearJsfData() {
    FJsfData->Clear();
}

// FEarthDir goes last, after the stations, because LoadFromStream treats it as optional at the end
// of the data.
void TAONrFixHeads::SaveToStream(TStream& S) const {
    WriteBoolean(S, FIsNrNone);
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const auto& l : FList)
        WriteBlock(S, [&](TStream& B) { l->SaveToStream(B); });
    WriteValue(S, FEarthDir);
}

void TAONrFixHeads::LoadFromStream(TStream& S) {
    Clear();
    std::uint8_t b = 0;
    ReadValue(S, b);
    FIsNrNone = b != 0;
    const std::int32_t n = ReadCount(S, "fixed slope station");
    for (std::int32_t i = 0; i < n; ++i) {
        auto l = std::make_unique<TAONrFixLineList>();
        ReadBlock(S, [&](TStream& B) { l->LoadFromStream(B); });
        FList.push_back(std::move(l));
    }
    // Data that ends after the stations leaves FEarthDir at the value it had before the call.
    if (!IsStreamEnd(S))
        ReadValue(S, FEarthDir);
}

// Copies stations, FIsNrNone and FEarthDir. The owner stays, and the height, Jsf and plot data of
// this group are emptied by the Clear in LoadFromStream.
void TAONrFixHeads::Assign(const TAONrFixHeads& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// Gives the index of the list at dSta, or the index where one would be inserted. With stations 0,
// 20 and 40, 25 gives 2 and 20 gives 1 with bFind set; a value below 0 gives 0, and one above 40
// gives 3. An empty group gives 0. The binary search relies on ascending stations, and with them
// it returns before reaching the final -1.
int TAONrFixHeads::IndexOfSta(double dSta, bool& bFind) const {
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
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        if (std::fabs(dSta - sta(mid)) < 1e-8) {
            bFind = true;
            return mid;
        }
        // dSta lies in the gap after mid, so the upper neighbour is the insertion point. It counts
        // as found when it is within 1e-8.
        if (mid + 1 < n && sta(mid) < dSta && dSta < sta(mid + 1)) {
            bFind = std::fabs(dSta - sta(mid + 1)) < 1e-8;
            return mid + 1;
        }
        if (dSta < sta(mid))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// Accepts Count as an index, which appends. The station is not compared with its neighbours, so
// the caller has to pass an index that keeps the order.
void TAONrFixHeads::Insert(int nIdx, std::unique_ptr<TAONrFixLineList> L) {
    if (nIdx < 0 || nIdx > Count())
        ListIndexError(nIdx);
    FList.insert(FList.begin() + nIdx, std::move(L));
}

int TAONrFixHeads::Add(TAONrHeadData& lpHead) {
    auto l = std::make_unique<TAONrFixLineList>();
    l->MakeFixLine(lpHead.Sta(), lpHead.EarthDir(), lpHead.Nori(), lpHead.NrLine());
    FList.push_back(std::move(l));
    return Count() - 1;
}

int TAONrFixHeads::AddEarth(const TAONrHeadData& lpHead) {
    auto l = std::make_unique<TAONrFixLineList>();
    l->MakeEarthToFixLine(lpHead.Sta(), lpHead.EarthDir(), lpHead.Nori());
    FList.push_back(std::move(l));
    return Count() - 1;
}

// Repeats the last list at ASta, and does nothing for an empty group or when the last list is
// already there. With the last list at 40, station 50 is appended, while 35 goes directly in front
// of 40. The second case expects the list before that to lie below ASta.
void TAONrFixHeads::AddCopyEdge(double ASta) {
    if (FList.empty() || std::fabs(Last().Sta() - ASta) < 1e-8)
        return;
    auto l = std::make_unique<TAONrFixLineList>();
    l->Copy(Last(), ASta);
    if (ASta > Last().Sta())
        FList.push_back(std::move(l));
    else
        Insert(Count() - 1, std::move(l));
}

// A nonzero se extends the group at its end, zero at its start; dSta is expected to lie outside
// the present range on that side.
void TAONrFixHeads::AddEarthEdge(int se, double dSta) {
    if (FList.empty())
        return;
    auto l = std::make_unique<TAONrFixLineList>();
    if (se != 0) {
        l->Copy(Last(), dSta);
        FList.push_back(std::move(l));
    } else {
        l->Copy(First(), dSta);
        Insert(0, std::move(l));
    }
}

// Between two lists the new one is interpolated. At either end there is just one neighbour, so
// that one is copied to ASta.
void TAONrFixHeads::InsertDaikei(int nIdx, double ASta) {
    if (FList.empty() || nIdx < 0 || nIdx > Count())
        ListIndexError(nIdx);
    auto l = std::make_unique<TAONrFixLineList>();
    if (nIdx == 0)
        l->Copy(GetItems(0), ASta);
    else if (nIdx == Count())
        l->Copy(GetItems(nIdx - 1), ASta);
    else
        l->MakeDaikei(ASta, GetItems(nIdx - 1), GetItems(nIdx));
    Insert(nIdx, std::move(l));
}

void TAONrFixHeads::InsertKmEdge(int nIdx, double ASta, const TAONrFixLineList& lpFixLine) {
    auto l = std::make_unique<TAONrFixLineList>();
    l->MakeFixKmEdge(ASta, lpFixLine);
    Insert(nIdx, std::move(l));
}

// The new list is finished before it is inserted, so lpFixLine may belong to this group and a
// refused nShift leaves the group unchanged.
void TAONrFixHeads::InsertNrShift(int nIdx, double ASta, const TAONrFixLineList& lpFixLine, int nShift) {
    auto l = std::make_unique<TAONrFixLineList>();
    l->MakeFixNrShift(ASta, lpFixLine, nShift);
    Insert(nIdx, std::move(l));
}

void TAONrFixHeads::InsertNrShiftDiv(int nIdx, double ASta, const TAONrFixLineList& lpFixLine) {
    auto l = std::make_unique<TAONrFixLineList>();
    l->MakeFixNrShiftDiv(ASta, lpFixLine);
    Insert(nIdx, std::move(l));
}

// Mirrors the stations about the middle of ssta and esta: for 0 and 100, station 30 becomes 70.
// Reversing the lists as well keeps the stations ascending.
void TAONrFixHeads::ReverseSta(double ssta, double esta) {
    const double m = (ssta + esta) / 2;
    std::reverse(FList.begin(), FList.end());
    for (auto& l : FList)
        l->SetSta(m + (m - l->Sta()));
}

void TAONrFixHeads::ShiftSta(double OldSta, double NewSta) {
    for (auto& l : FList)
        l->SetSta(l->Sta() + NewSta - OldSta);
}

void TAONrFixHeads::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    FList.erase(FList.begin() + Index);
}

// Removes from Index to the end, or from the start up to and including Index. Of five lists, 3
// with AToEnd leaves lists 0 to 2, and 1 without it leaves lists 2 to 4. Indexes outside the group
// are clamped and do not throw.
void TAONrFixHeads::DeleteRange(int Index, bool AToEnd) {
    if (AToEnd) {
        if (Index < Count())
            FList.erase(FList.begin() + std::max(Index, 0), FList.end());
    } else {
        const int n = std::min(Index + 1, Count());
        if (n > 0)
            FList.erase(FList.begin(), FList.begin() + n);
    }
}

// Inserts copies as one unbroken run, placed by the last station of AHeads. Adding 30, 40 and 50
// to 0, 20, 60 and 80 finds index 2 for 50 and fills indexes 2 to 4. The gap has to be free
// beforehand, since lists already inside it would end up out of order.
void TAONrFixHeads::InsertHeads(const TAONrFixHeads& AHeads) {
    if (&AHeads == this || AHeads.FList.empty()) {
        if (FList.empty() && &AHeads != this)
            Assign(AHeads);
        return;
    }
    if (FList.empty()) {
        Assign(AHeads);
        return;
    }
    bool f = false;
    int at = IndexOfSta(AHeads.Last().Sta(), f);
    if (at < 0)
        at = Count();
    for (int i = 0; i < AHeads.Count(); ++i) {
        auto l = std::make_unique<TAONrFixLineList>();
        l->Assign(AHeads.GetItems(i));
        Insert(at + i, std::move(l));
    }
}

// --- the groups of one side ---

TAONrFixHeadList::~TAONrFixHeadList() {
    Clear();
}

// An index outside the list, such as -1, appends. The group gets this list as its owner, from
// which it takes its side.
TAONrFixHeads& TAONrFixHeadList::NewGroup(int at, bool AIsNrNone, std::int32_t AEarthDir) {
    auto g = std::make_unique<TAONrFixHeads>(this, AIsNrNone, AEarthDir);
    TAONrFixHeads& r = *g;
    if (at < 0 || at >= Count())
        FList.push_back(std::move(g));
    else
        FList.insert(FList.begin() + at, std::move(g));
    return r;
}

void TAONrFixHeadList::SetCount(int n) {
    if (n <= 0) {
        Clear();
        return;
    }
    while (Count() < n)
        NewGroup(-1, false, -1);
    while (Count() > n)
        FList.pop_back();
}

TAONrFixHeads& TAONrFixHeadList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        ListIndexError(Idx);
    return *FList[static_cast<std::size_t>(Idx)];
}

void TAONrFixHeadList::Clear() {
    for (auto& g : FList) {
        try {
            g.reset();
        } catch (const std::exception&) {
            DebugWrite("ERROR:TAONrFixHeadList.Clear");
        }
    }
    FList.clear();
}

void TAONrFixHeadList::ClearHeiData() {
    for (auto& g : FList)
        g->ClearHeiData();
}

void TAONrFixHeadList::ClearJsfData() {
    for (auto& g : FList)
        g->ClearJsfData();
}

void TAONrFixHeadList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const auto& g : FList)
        WriteBlock(S, [&](TStream& B) { g->SaveToStream(B); });
}

void TAONrFixHeadList::LoadFromStream(TStream& S) {
    Clear();
    const std::int32_t n = ReadCount(S, "fixed slope group");
    for (std::int32_t i = 0; i < n; ++i) {
        TAONrFixHeads& g = NewGroup(-1, false, -1);
        ReadBlock(S, [&](TStream& B) { g.LoadFromStream(B); });
    }
}

// The stream holds groups only, so Flr of this list is kept.
void TAONrFixHeadList::Assign(const TAONrFixHeadList& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TAONrFixHeadList::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    FList.erase(FList.begin() + Index);
}

// Starts a group whenever EarthDir changes from one head to the next: 0, 0, 1, 1, 0 gives three
// groups. The test of cur comes first, so head k - 1 is not asked for when k is 0.
void TAONrFixHeadList::NrEarthToNrFixHead(const TAONrHeadList& lpNrHead) {
    Clear();
    TAONrFixHeads* cur = nullptr;
    for (int k = 0; k < lpNrHead.Count(); ++k) {
        const TAONrHeadData& h = *lpNrHead.Items(k);
        if (!cur || h.EarthDir() != lpNrHead.Items(k - 1)->EarthDir())
            cur = &NewGroup(-1, false, h.EarthDir());
        cur->AddEarth(h);
    }
}

// Walks the heads once and divides them into slope groups and groups inside the no-slope ranges.
// Here a is the range last entered, p the range whose end edge is still due, and b the EarthDir of
// the running slope group, with -1 meaning that the next used head has to open one. The ranges are
// merged in a local copy, so those of the caller stay as given.
void TAONrFixHeadList::NrHeadToNrFixHead(TAONrHeadList& lpNrHead, const TAOPtnNrNoneList* lpNrNone) {
    Clear();
    TAOPtnNrNoneList none;
    if (lpNrNone) {
        none.Assign(*lpNrNone);
        none.mergeOverLap();
    }
    TAONrFixHeads* cur = nullptr;
    int a = -1, p = -1, b = -1;
    for (int k = 0; k < lpNrHead.Count(); ++k) {
        TAONrHeadData& h = *lpNrHead.Items(k);
        const int r = none.FindSta(h.Sta());
        if (r < 0) {
            if (k > 0 && none.Count() > 0) {
                // Handles a range that falls between two neighbouring heads. No head lies in it,
                // so an empty no-slope group marks the interruption and b is reset to start a
                // fresh slope group behind it.
                const int r2 = none.IncludeItems(lpNrHead.Items(k - 1)->Sta(), h.Sta());
                if (r2 >= 0) {
                    if (none.GetItems(r2).IsFixInsert1() && cur)
                        cur->AddCopyEdge(none.GetItems(r2).Sta1());
                    cur = &NewGroup(-1, true, -1);
                    a = r2;
                    p = r2;
                    b = -1;
                }
            }
            if (h.IsUsedMdl()) {
                if (b != h.EarthDir()) {
                    // A new group opens after an interruption or on a change between 0 and 1,
                    // whose sum is 1. From 0 to 2 the sum is 2, so such a head joins the running
                    // group. A group that opens with 2 is filed under direction 1.
                    if (b == -1 || b + h.EarthDir() == 1) {
                        cur = &NewGroup(-1, false, h.EarthDir() == 0 ? 0 : 1);
                        p = a;
                        a = -1;
                    }
                    b = h.EarthDir();
                }
                cur->Add(h);
                // Has to follow Add: AddCopyEdge copies the last list of the group, which is the
                // head just added, and places the copy at Sta2 in front of it. On the still empty
                // group it would do nothing.
                if (p >= 0) {
                    if (none.GetItems(p).IsFixInsert2() && cur)
                        cur->AddCopyEdge(none.GetItems(p).Sta2());
                    p = -1;
                }
            }
        } else {
            // On entering a range the group before it may be extended up to Sta1. Further heads in
            // the same range find r equal to a and join the same group.
            if (r != a) {
                if (none.GetItems(r).IsFixInsert1() && cur)
                    cur->AddCopyEdge(none.GetItems(r).Sta1());
                b = -1;
                a = r;
                cur = &NewGroup(-1, true, -1);
            }
            cur->Add(h);
        }
    }
}

// Both ends count as inside, so a station shared by two groups gives the lower index. Groups
// without lists are passed over.
bool TAONrFixHeadList::IndexOfSta(double ASta, int& Idx) const {
    for (int i = 0; i < Count(); ++i) {
        const TAONrFixHeads& g = GetItems(i);
        if (g.Count() > 0 && g.First().Sta() <= ASta && ASta <= g.Last().Sta()) {
            Idx = i;
            return true;
        }
    }
    Idx = -1;
    return false;
}

// Mirroring exchanges the two sides, hence the change of Flr. The groups are reversed along with
// their contents so that they stay in station order.
void TAONrFixHeadList::ReverseSta(double ssta, double esta) {
    Flr = 1 - Flr;
    std::reverse(FList.begin(), FList.end());
    for (auto& g : FList)
        g->ReverseSta(ssta, esta);
}

void TAONrFixHeadList::ShiftSta(double OldSta, double NewSta) {
    for (auto& g : FList)
        g->ShiftSta(OldSta, NewSta);
}

bool TAONrFixHeadList::SplitNrFixHead(double ASta1, double ASta2) {
    if (FList.empty())
        return false;
    CutStaRange(ASta1, ASta2, -1, -1, true);
    return true;
}

// Cuts out a strip 1e-6 wide, behind ASta with AOrder and in front of it otherwise, which divides
// the group there. Gives false when no group contains the station.
bool TAONrFixHeadList::SplitNrFixHead(double ASta, bool AOrder) {
    if (FList.empty())
        return false;
    int g = 0, i = 0;
    bool f = false;
    if (!FindHeadPos(true, ASta, g, i, f))
        return false;
    if (AOrder)
        CutStaRange(ASta, ASta + 1e-6, -1, -1, true);
    else
        CutStaRange(ASta - 1e-6, ASta, -1, -1, true);
    return true;
}

bool TAONrFixHeadList::GetStaRange(double& ASta1, double& ASta2) const {
    if (FList.empty())
        return false;
    // Groups without lists give no station; the outer ones with lists do.
    int a = 0, b = Count() - 1;
    while (a < Count() && GetItems(a).Count() == 0)
        ++a;
    while (b >= 0 && GetItems(b).Count() == 0)
        --b;
    if (a > b)
        return false;
    ASta1 = GetItems(a).First().Sta();
    ASta2 = GetItems(b).Last().Sta();
    return true;
}

// Inserting copy k at index k keeps the source order at the front. The arguments given to NewGroup
// are replaced by Assign. ASrc has to be another list, or its count would grow with the loop.
void TAONrFixHeadList::AddCopies(const TAONrFixHeadList& ASrc, bool AtFront) {
    for (int k = 0; k < ASrc.Count(); ++k) {
        TAONrFixHeads& g = NewGroup(AtFront ? k : -1, true, -1);
        g.Assign(ASrc.GetItems(k));
    }
}

// Accepts a group that has a list at dSta or lists on both sides of it; a position before the
// first or after the last list does not count. Where two groups share a station, the forward
// search gives the earlier and the backward search the later. On failure the outputs point to the
// end where the search began: index 0 of the first group, or the last list of the last group.
bool TAONrFixHeadList::FindHeadPos(bool AForward, double dSta, int& AGroup, int& AIdx, bool& bFind) const {
    const int n = Count();
    for (int s = 0; s < n; ++s) {
        const int gi = AForward ? s : n - 1 - s;
        const TAONrFixHeads& g = GetItems(gi);
        AIdx = g.IndexOfSta(dSta, bFind);
        if (bFind || (AIdx > 0 && AIdx < g.Count())) {
            AGroup = gi;
            return true;
        }
    }
    bFind = false;
    if (AForward) {
        AGroup = 0;
        AIdx = 0;
    } else {
        AGroup = n - 1;
        AIdx = n > 0 ? GetItems(n - 1).Count() - 1 : -1;
    }
    return false;
}

// Frees the range between ASta1 and ASta2, keeping a boundary list at ends that fall inside a
// group. AEarthDir1 and AEarthDir2 are the directions of what will be put in. Where a group has
// the same direction, its boundary list is moved 1e-6 outwards, so that it does not share a
// station with the new data and MergeData can find it again. ASplit cuts a group in two even if
// the directions agree.
void TAONrFixHeadList::CutStaRange(double ASta1, double ASta2, std::int32_t AEarthDir1,
                                   std::int32_t AEarthDir2, bool ASplit) {
    int g = 0, i = 0;
    bool f = false;
    // 1. The start: a list at ASta1 or just before it.
    if (FindHeadPos(true, ASta1, g, i, f) && i != 0) {
        TAONrFixHeads& G = GetItems(g);
        if (f) {
            if (G.EarthDir() == AEarthDir1)
                G.GetItems(i).SetSta(ASta1 - 1e-6);
        } else {
            G.InsertDaikei(i, G.EarthDir() == AEarthDir1 ? ASta1 - 1e-6 : ASta1);
        }
    }
    // 2. The end.
    int g2found = -1;
    if (FindHeadPos(false, ASta2, g, i, f) && i != GetItems(g).Count()) {
        TAONrFixHeads& G = GetItems(g);
        g2found = g;
        if (!f)
            G.InsertDaikei(i, G.EarthDir() == AEarthDir2 ? ASta2 + 1e-6 : ASta2);
        else if (G.EarthDir() == AEarthDir2)
            G.GetItems(i).SetSta(ASta2 + 1e-6);
    }
    // 3. A range inside one group cuts the group in two.
    int g1 = 0, i1 = 0, g2 = 0, i2 = 0;
    bool f1 = false, f2 = false;
    // Searched again because the steps above may have inserted lists and so moved the indexes.
    const bool h1 = FindHeadPos(true, ASta1, g1, i1, f1);
    const bool h2 = FindHeadPos(false, ASta2, g2, i2, f2);
    if (h1 && h2 && g1 == g2 && (ASplit || (g2found >= 0 && GetItems(g2found).EarthDir() != AEarthDir1))) {
        TAONrFixHeads& src = GetItems(g1);
        TAONrFixHeads& dup = NewGroup(g1 + 1, false, -1);
        // Both halves begin as the full group and keep its direction. The marks are set
        // afterwards, as Assign does not carry them. The reference src stays valid although
        // NewGroup has enlarged the list.
        dup.Assign(src);
        src.DeleteRange(i1 + 1, true);
        dup.DeleteRange(i2 - 1, false);
        src.MarkSplit(true);
        dup.MarkSplit(true);
    }
    // 4. The lists strictly inside the range go.
    if (!FList.empty()) {
        int gs = 0, is = 0;
        bool fs = false;
        const bool found = FindHeadPos(true, ASta1, gs, is, fs);
        for (int gi = gs; gi < Count(); ++gi) {
            TAONrFixHeads& G = GetItems(gi);
            int j = 0;
            // Lists before this position lie at or below ASta1 and can be passed over. Later
            // groups are checked from their first list.
            if (gi == gs && found && is != G.Count())
                j = fs ? is + 1 : is;
            bool stop = false;
            while (j < G.Count() && !stop) {
                // Lists exactly on ASta1 or ASta2 stay as boundaries. After a deletion j is not
                // advanced, because the next list has moved into its place.
                const double s = G.GetItems(j).Sta();
                if (s <= ASta1)
                    ++j;
                else if (s >= ASta2)
                    stop = true;
                else
                    G.Delete(j);
            }
        }
    }
    // 5. Groups left empty go.
    for (int gi = Count() - 1; gi >= 0; --gi)
        if (GetItems(gi).Count() == 0)
            Delete(gi);
}

// Merges ASrc over this list: where the station ranges overlap, the lists of the source replace
// the present ones. An absent or empty source gives false and changes nothing.
bool TAONrFixHeadList::MergeData(const TAONrFixHeadList* ASrc) {
    if (!ASrc || ASrc->Count() == 0)
        return false;
    if (ASrc == this)
        return true;
    if (FList.empty()) {
        Assign(*ASrc);
        return true;
    }
    double s1 = 0, s2 = 0, r1 = 0, r2 = 0;
    if (!GetStaRange(s1, s2) || !ASrc->GetStaRange(r1, r2)) {
        // Groups without stations: the source is taken as it is.
        AddCopies(*ASrc, false);
        return true;
    }
    const std::int32_t E1 = ASrc->GetItems(0).EarthDir(), E2 = ASrc->GetItems(ASrc->Count() - 1).EarthDir();
    const bool many = ASrc->Count() > 1;
    // Ranges that do not touch need no cutting, and a source reaching beyond both ends replaces
    // everything. Other cases are cut first, and the source goes into the gap.
    if (r1 > s2) {
        AddCopies(*ASrc, false);
    } else if (s1 > r2) {
        AddCopies(*ASrc, true);
    } else if (r1 < s1 && s2 < r2) {
        Assign(*ASrc);
        return true;
    } else {
        CutStaRange(r1, r2, E1, E2, many);
        int g = 0, i = 0;
        bool f = false;
        TAONrFixHeads* head = nullptr;
        TAONrFixHeads* tail = nullptr;
        // A list exactly 1e-6 before r1 is normally the boundary CutStaRange moved because the
        // directions agree, so the source can continue that group. With lists 0, 50, 100 and a
        // source 30, 40 of the same direction, the group becomes 0, 29.999999, 30, 40, 40.000001,
        // 50, 100.
        if (FindHeadPos(true, r1 - 1e-6, g, i, f) && f)
            head = &GetItems(g);
        int G = -1;
        if (FindHeadPos(false, r2 + 1e-6, g, i, f)) {
            G = g;
            if (f)
                tail = &GetItems(g);
        } else {
            G = g;
        }
        // A source of several groups that starts before the present data does not join its first
        // group to a group here; the next test does the same for the far end.
        if (s1 > r1 && many)
            head = nullptr;
        if (r2 > s2 && many)
            tail = nullptr;
        // Goes from the last group to the first, because each new group is inserted at the same
        // index G + 1 and pushes the earlier insertions back. The source order is kept that way.
        for (int k = ASrc->Count() - 1; k >= 0; --k) {
            TAONrFixHeads* target = k == 0 ? head : (k == ASrc->Count() - 1 ? tail : nullptr);
            if (!target)
                target = &NewGroup(G + 1, false, -1);
            target->InsertHeads(ASrc->GetItems(k));
        }
    }
    // Puts groups added behind a later one into station order. Groups without lists sort as
    // station 0, and equal starts keep their present order.
    std::stable_sort(FList.begin(), FList.end(),
                     [](const std::unique_ptr<TAONrFixHeads>& a, const std::unique_ptr<TAONrFixHeads>& b) {
                         const double sa = a->Count() > 0 ? a->First().Sta() : 0;
                         const double sb = b->Count() > 0 ? b->First().Sta() : 0;
                         return sa - sb < 0;
                     });
    return true;
}

// --- plan-file settings ---

int TAOPlnAraConfigList::indexOfName(const std::string& AFileName) const {
    for (int i = 0; i < Count(); ++i)
        if (SameNameNoCase(FList[static_cast<std::size_t>(i)].FileName, AFileName))
            return i;
    return -1;
}

// Pairs the two name lists by index. If ANewName is shorter, an entry matching an old name without
// a partner keeps its name.
void TAOPlnAraConfigList::ChangeFileName(const std::vector<std::string>& AOldName,
                                         const std::vector<std::string>& ANewName) {
    for (auto& r : FList)
        for (std::size_t j = 0; j < AOldName.size(); ++j)
            if (SameNameNoCase(AOldName[j], r.FileName)) {
                if (j < ANewName.size())
                    r.FileName = ANewName[j];
                // Stops at the first match, so an entry is renamed once per call: with A to B and
                // B to C, an entry A becomes B and not C.
                break;
            }
}

} // namespace kel
