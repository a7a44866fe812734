/*
 * Keeps the components of a cross-section and the slope groups laid over them. TMASect holds one
 * list for both sides, the first FLCount items being the left side, so edits that add or remove an
 * item must keep that boundary right. TMASlp refers to components by index through FWList and can
 * write its slopes back into them. Changes in the order of the components therefore call for new
 * group indices. Both classes save raw fields in a fixed order and check counts when loading.
 */
#include "engine/section/MASect.h"

#include "core/base/Stream.h"
#include "core/base/TextHelpers.h"
#include "engine/section/MAInputInfo.h"
#include "engine/section/OfkRecords.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

[[noreturn]] void IndexError(int i) {
    throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(i) + ")");
}

// A name field of 256 bytes: at most 255 ANSI bytes and a NUL.
void WriteName256(TStream& S, const std::string& name) {
    // The buffer is zeroed first, so the bytes after the name are the same on each save.
    char buf[256] = {};
    StrPLCopyAnsi(buf, sizeof buf, name, 255);
    S.WriteBuffer(buf, sizeof buf);
}

std::string ReadName256(TStream& S) {
    char buf[256];
    S.ReadBuffer(buf, sizeof buf);
    // strnlen stops at the end of the field, so a name without a NUL is still read within bounds.
    return FromAnsi(std::string_view(buf, strnlen(buf, sizeof buf)));
}

// minBytes is the least space one entry takes. The product is formed in 64 bits, so a huge count
// cannot wrap round and pass the test.
std::int32_t ReadCount(TStream& S, int64_t minBytes) {
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || n * minBytes > BytesLeft(S))
        throw EReadError("横断構成: 件数が不正です");
    return n;
}

} // namespace

// --- TMASect ---

TMASect::TMASect(TMAInputInfo* AInfo) : TMAPersistent(AInfo) {}

TMAWidth& TMASect::Items(int i) {
    if (i < 0 || i >= Count())
        IndexError(i);
    return FItems[static_cast<size_t>(i)];
}

const TMAWidth& TMASect::Items(int i) const {
    if (i < 0 || i >= Count())
        IndexError(i);
    return FItems[static_cast<size_t>(i)];
}

// No range check here: the caller keeps v between 0 and Count(), as the side views need.
void TMASect::SetLCount(int v) {
    if (v != FLCount) {
        FLCount = v;
        Modified = true;
    }
}

void TMASect::SetName(const std::string& v) {
    if (v != FName) {
        FName = v;
        Modified = true;
    }
}

void TMASect::SetPhMode(int v) {
    if (v != FPhInfo.Mode[0]) {
        FPhInfo.Mode[0] = v;
        FPhInfo.Mode[1] = v;
        Modified = true;
    }
}

// FLCount stays as it is, so with a complete left side the new item lands at the outer end of the
// right side.
int TMASect::Add(const TMAWidth& Item) {
    FItems.push_back(Item);
    Modified = true;
    return Count() - 1;
}

void TMASect::Insert(int Index, const TMAWidth& Item) {
    if (Index < 0 || Index > Count())
        IndexError(Index);
    FItems.insert(FItems.begin() + Index, Item);
    // With FLCount 3, inserting at 2 makes the left side 4 items long, while inserting at 3 puts
    // the item first on the right side.
    if (Index < FLCount)
        ++FLCount;
    Modified = true;
}

void TMASect::Delete(int Index) {
    // Called for its range check, which throws before FLCount is touched.
    Items(Index);
    if (Index < FLCount)
        --FLCount;
    FItems.erase(FItems.begin() + Index);
    Modified = true;
}

// Positions change but FLCount does not, so two items from different sides swap sides.
void TMASect::Exchange(int Index1, int Index2) {
    Items(Index1);
    Items(Index2);
    if (Index1 == Index2)
        return;
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
    Modified = true;
}

void TMASect::Move(int CurIndex, int NewIndex) {
    Items(CurIndex);
    Items(NewIndex);
    if (CurIndex == NewIndex)
        return;
    // Copied first, because the erase would invalidate a reference. With A B on the left and C D
    // on the right, moving 0 to 3 gives B C and D A: C has crossed to the left.
    const TMAWidth w = FItems[static_cast<size_t>(CurIndex)];
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, w);
    Modified = true;
}

// Drops the components alone; FLCount, the name and Shift keep their values, and LoadFromStream
// sets FLCount right afterwards.
void TMASect::Clear() {
    if (!FItems.empty())
        Modified = true;
    FItems.clear();
}

void TMASect::Reversal() {
    std::reverse(FItems.begin(), FItems.end());
    // The old right side is now the left one: 5 items with 2 on the left become 3 on the left.
    FLCount = Count() - FLCount;
    Modified = true;
}

// The section's own name and FPhInfo are not compared. Component names are compared as text, so
// bytes after the NUL make no difference.
bool TMASect::Equal(const TMASect& Item) const {
    if (Item.Count() != Count() || Item.FLCount != FLCount || Item.Shift != Shift)
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TMAWidth &a = FItems[static_cast<size_t>(i)], &b = Item.FItems[static_cast<size_t>(i)];
        if (GetszWName(i) != Item.GetszWName(i) || a.dWidth != b.dWidth || a.dMountUp != b.dMountUp ||
            a.nAttr != b.nAttr || a.dSlp_Line != b.dSlp_Line || a.dSlp_Curve != b.dSlp_Curve)
            return false;
    }
    return true;
}

void TMASect::Assign(const TMASect& Source) {
    if (&Source == this)
        return;
    FItems = Source.FItems;
    FLCount = Source.FLCount;
    FName = Source.FName;
    Shift = Source.Shift;
    FPhInfo = Source.FPhInfo;
    Modified = true;
}

std::string TMASect::GetszWName(int nIdx) const {
    const TMAWidth& w = Items(nIdx);
    return FromAnsi(std::string_view(w.szWName, strnlen(w.szWName, sizeof w.szWName)));
}

void TMASect::SetszWName(int nIdx, const std::string& Value) {
    TMAWidth& w = Items(nIdx);
    char buf[40] = {};
    // The name is cut to 39 bytes before the comparison, so setting the same overlong name twice
    // does not mark the section as modified.
    StrPLCopyAnsi(buf, sizeof buf, Value, 39);
    if (std::strncmp(buf, w.szWName, sizeof buf) == 0 && strnlen(w.szWName, 40) < 40)
        return;
    std::memcpy(w.szWName, buf, sizeof buf);
    Modified = true;
}

// Each setter throws on a bad index and marks the section as modified only on a real change. The
// slope setters act on the component alone; a TMASlp group over it keeps its own values.
#define KEL_MASECT_SETTER(Name, field)                                                                       \
    void TMASect::Name(int nIdx, double Value) {                                                             \
        TMAWidth& w = Items(nIdx);                                                                           \
        if (w.field != Value) {                                                                              \
            w.field = Value;                                                                                 \
            Modified = true;                                                                                 \
        }                                                                                                    \
    }
KEL_MASECT_SETTER(SetdWidth, dWidth)
KEL_MASECT_SETTER(SetdMountUp, dMountUp)
KEL_MASECT_SETTER(SetdSlpLine, dSlp_Line)
KEL_MASECT_SETTER(SetdSlpCurve, dSlp_Curve)
#undef KEL_MASECT_SETTER

void TMASect::SetnAttr(int nIdx, int Value) {
    TMAWidth& w = Items(nIdx);
    if (w.nAttr != Value) {
        w.nAttr = Value;
        Modified = true;
    }
}

// Adds the widths of the side's items 0 to nIdx. For 0.5, 3.5 and 1.25, index 1 gives 4.0. An
// index of -1 gives 0 and one past the end gives the whole side; the callers below rely on the
// first when they pass an index less 1.
double TMASect::GetSumDD(TLRFlg lrFlg, int nIdx) const {
    if (nIdx < 0)
        return 0.0;
    double sum = 0;
    const int n = std::min(nIdx, SideCount(lrFlg) - 1);
    for (int i = 0; i <= n; ++i)
        sum += SideItem(lrFlg, i).dWidth;
    return sum;
}

// Runs through the whole side, so the last match wins; -1 when the side has none.
int TMASect::OuterShaIdx(TLRFlg lr) const {
    int best = -1;
    for (int i = 0; i < SideCount(lr); ++i)
        if (IsShaAttr(SideItem(lr, i).nAttr))
            best = i;
    return best;
}

int TMASect::SideShaCount(TLRFlg lr) const {
    int n = 0;
    for (int i = 0; i < SideCount(lr); ++i)
        if (IsShaAttr(SideItem(lr, i).nAttr))
            ++n;
    return n;
}

double TMASect::GetPhDD(TLRFlg lrFlg) const {
    return FPhInfo.DATA.dd[lrFlg];
}
void TMASect::SetPhDD(TLRFlg lrFlg, double Value) {
    FPhInfo.DATA.dd[lrFlg] = Value;
}
int TMASect::GetPhFk(TLRFlg lrFlg) const {
    return FPhInfo.DATA.FkNum[lrFlg];
}
void TMASect::SetPhFk(TLRFlg lrFlg, int Value) {
    FPhInfo.DATA.FkNum[lrFlg] = Value;
}
// nFlg picks one end of the range: 1 or more is the second, anything less the first.
int TMASect::GetPhFkArea(TLRFlg lrFlg, int nFlg) const {
    return FPhInfo.DATA.SelFk[lrFlg][nFlg >= 1 ? 1 : 0];
}
void TMASect::SetPhFkArea(TLRFlg lrFlg, int nFlg, int Value) {
    FPhInfo.DATA.SelFk[lrFlg][nFlg >= 1 ? 1 : 0] = Value;
}

double TMASect::GetCalcPhDD(TLRFlg lrFlg) const {
    switch (PhMode()) {
    case 0:
        return GetPhDD(lrFlg);
    case 1:
        return GetSumDD(lrFlg, GetPhFk(lrFlg));
    default: {
        // Other modes take the middle of a range of components, whose two ends may come in either
        // order. With widths 0.5, 3.5, 3.5 and the range 1 to 2, the edges are 0.5 and 7.5, which
        // gives 4.0.
        const int x = GetPhFkArea(lrFlg, 0), y = GetPhFkArea(lrFlg, 1);
        const int a = std::min(x, y), b = std::max(x, y);
        return std::fabs((GetSumDD(lrFlg, b) + GetSumDD(lrFlg, a - 1)) / 2);
    }
    }
}

// Finds the first unbroken run of carriageway items on the side and returns the larger distance
// from the GetCalcPhDD point to its two edges. For a run from 0.5 to 7.5 a point at 0.5 gives 7.0,
// and one at 4.0 gives 3.5. Without such items the result is 0.
double TMASect::GetCalcPhB(TLRFlg lrFlg) const {
    const bool strips = Info() && Info()->bSmooth5;
    auto carriage = [&](int i) {
        const int attr = SideItem(lrFlg, i).nAttr;
        // Attribute 768 joins the run only with bSmooth5 on; otherwise such an item breaks it.
        return IsShaAttr(attr) || (strips && attr == 768);
    };
    int f = -1, l = -1;
    for (int i = 0; i < SideCount(lrFlg); ++i) {
        if (!carriage(i))
            continue;
        if (f < 0)
            f = l = i;
        else if (i <= l + 1)
            l = i;
    }
    if (f < 0)
        return 0.0;
    const double P = GetCalcPhDD(lrFlg);
    return std::max(std::fabs(GetSumDD(lrFlg, f - 1) - P), std::fabs(GetSumDD(lrFlg, l) - P));
}

// FPhInfo and the components go out as raw memory, so a change to either record's layout changes
// the stored format. Shift is not stored.
void TMASect::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<std::int32_t>(FLCount));
    WriteName256(S, FName);
    S.WriteBuffer(&FPhInfo, sizeof FPhInfo);
    WriteValue(S, static_cast<std::int32_t>(Count()));
    if (!FItems.empty())
        S.WriteBuffer(FItems.data(), static_cast<int64_t>(FItems.size() * sizeof(TMAWidth)));
}

void TMASect::LoadFromStream(TStream& S) {
    Clear();
    std::int32_t lcount = 0;
    ReadValue(S, lcount);
    FLCount = lcount;
    FName = ReadName256(S);
    S.ReadBuffer(&FPhInfo, sizeof FPhInfo);
    const std::int32_t n = ReadCount(S, static_cast<int64_t>(sizeof(TMAWidth)));
    // The side views need 0 <= LCount <= Count.
    if (lcount < 0 || lcount > n || n > 2 * kOfkMaxComponents)
        throw EReadError("横断構成: 左側の構成数が不正です");
    // Read into a local list, so a failure here leaves the section without components rather than
    // half filled.
    std::vector<TMAWidth> items(static_cast<size_t>(n));
    if (n > 0)
        S.ReadBuffer(items.data(), static_cast<int64_t>(items.size() * sizeof(TMAWidth)));
    FItems = std::move(items);
    Modified = true;
}

// --- TMASlp ---

TMASlpRec& TMASlp::GetItems(int nIdx) {
    if (nIdx < 0 || nIdx >= Count())
        IndexError(nIdx);
    return FItems[static_cast<size_t>(nIdx)];
}

const TMASlpRec& TMASlp::GetItems(int nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        IndexError(nIdx);
    return FItems[static_cast<size_t>(nIdx)];
}

// The reference holds until the list of groups next changes, since growing the vector may move its
// records.
TMASlpRec& TMASlp::AddGroup() {
    FItems.emplace_back();
    return FItems.back();
}

// ShaIdx and RoIdx are positions in FItems and must go with it; -1 means no such group.
void TMASlp::ClearGroups() {
    FItems.clear();
    ShaIdx[0] = ShaIdx[1] = -1;
    RoIdx[0] = RoIdx[1] = -1;
}

void TMASlp::SetSlpName(int nIdx, const std::string& v) {
    TMASlpRec& g = GetItems(nIdx);
    if (g.szName != v) {
        g.szName = v;
        Modified = true;
    }
}

// Copies both slopes of a group to its components, provided FRewrite is on and a section is
// attached. Indices outside the section are skipped, as the section may have shrunk since the
// groups were made.
void TMASlp::WriteBack(const TMASlpRec& g) {
    if (!FRewrite || !FWList)
        return;
    for (std::int32_t i : g.IdxList) {
        if (i < 0 || i >= FWList->Count())
            continue;
        TMAWidth& w = FWList->Items(i);
        w.dSlp_Line = g.dSlp_line;
        w.dSlp_Curve = g.dSlp_Curve;
    }
}

void TMASlp::SetSlp_Line(int nIdx, double v) {
    TMASlpRec& g = GetItems(nIdx);
    if (g.dSlp_line != v) {
        g.dSlp_line = v;
        WriteBack(g);
        Modified = true;
    }
}

void TMASlp::SetSlp_Curve(int nIdx, double v) {
    TMASlpRec& g = GetItems(nIdx);
    if (g.dSlp_Curve != v) {
        g.dSlp_Curve = v;
        WriteBack(g);
        Modified = true;
    }
}

double TMASlp::GetSlope(int nIdx) const {
    const TMASlpRec& g = GetItems(nIdx);
    return UseSlope == usLine ? g.dSlp_line : g.dSlp_Curve;
}

void TMASlp::SetSlope(int nIdx, double v) {
    TMASlpRec& g = GetItems(nIdx);
    // UseSlope selects which of the two slopes is changed. Unlike SetSlp_Line and SetSlp_Curve,
    // this does not write back to the section.
    double& slot = UseSlope == usLine ? g.dSlp_line : g.dSlp_Curve;
    if (slot != v) {
        slot = v;
        Modified = true;
    }
}

// Turns a component index into its group. The first group listing it wins, and -1 means that none
// does.
int TMASlp::IdxToSlpIdx(int nIdx) const {
    for (int g = 0; g < Count(); ++g)
        for (std::int32_t i : FItems[static_cast<size_t>(g)].IdxList)
            if (i == nIdx)
                return g;
    return -1;
}

int TMASlp::SlpIdxToIdx(int nIdx) const {
    const TMASlpRec& g = GetItems(nIdx);
    // An empty group has no first component, so this throws rather than returning a marker.
    if (g.IdxList.empty())
        IndexError(0);
    return g.IdxList.front();
}

double TMASlp::GetLSlope(int nIdx) const {
    // Left items count outward from the boundary, against the order of the list: with LCount() 3,
    // nIdx 0 is component 2 and nIdx 2 is component 0. The right side simply starts at LCount(). A
    // component without a group gives 0 on reading and is ignored on writing.
    const int g = IdxToSlpIdx(LCount() - 1 - nIdx);
    return g < 0 ? 0.0 : GetSlope(g);
}

void TMASlp::SetLSlope(int nIdx, double v) {
    const int g = IdxToSlpIdx(LCount() - 1 - nIdx);
    if (g >= 0)
        SetSlope(g, v);
}

double TMASlp::GetRSlope(int nIdx) const {
    const int g = IdxToSlpIdx(LCount() + nIdx);
    return g < 0 ? 0.0 : GetSlope(g);
}

void TMASlp::SetRSlope(int nIdx, double v) {
    const int g = IdxToSlpIdx(LCount() + nIdx);
    if (g >= 0)
        SetSlope(g, v);
}

// nIdx 0 gives the slope chosen by UseSlope, 1 the one for straights, 2 the one for curves; other
// values throw even when the group does not exist. A group of -1 gives 0, so callers need not test
// ShaIdx or RoIdx.
double TMASlp::GroupSlope(int group, int nIdx) const {
    if (nIdx < 0 || nIdx > 2)
        IndexError(nIdx);
    if (group < 0 || group >= Count())
        return 0.0;
    const TMASlpRec& g = FItems[static_cast<size_t>(group)];
    return nIdx == 0 ? GetSlope(group) : (nIdx == 1 ? g.dSlp_line : g.dSlp_Curve);
}

double TMASlp::GetSlopeSha(TLRFlg lr, int nIdx) const {
    return GroupSlope(ShaIdx[lr], nIdx);
}
double TMASlp::GetSlopeRo(TLRFlg lr, int nIdx) const {
    return GroupSlope(RoIdx[lr], nIdx);
}

// Compares the slope that each side's own UseSlope selects, not both, and leaves the component
// indices out.
bool TMASlp::Equal(const TMASlp& Item) const {
    if (Item.Count() != Count() || Item.LCount() != LCount())
        return false;
    for (int g = 0; g < Count(); ++g)
        if (GetSlpName(g) != Item.GetSlpName(g) || GetSlope(g) != Item.GetSlope(g) ||
            GetLRFlg(g) != Item.GetLRFlg(g))
            return false;
    return true;
}

void TMASlp::Assign(const TMASlp& Source) {
    if (&Source == this)
        return;
    FItems = Source.FItems;
    // The copy points at the same section as the source, so write-back is switched off; otherwise
    // changing the copy would alter the source's components.
    FRewrite = false;
    FWList = Source.FWList;
    ShaIdx[0] = Source.ShaIdx[0];
    ShaIdx[1] = Source.ShaIdx[1];
    RoIdx[0] = Source.RoIdx[0];
    RoIdx[1] = Source.RoIdx[1];
    UseSlope = Source.UseSlope;
}

// The order here must match LoadFromStream. Each group carries its own index count, so group
// records differ in length.
void TMASlp::SaveToStream(TStream& S) const {
    WriteBoolean(S, FRewrite);
    WriteValue(S, ShaIdx[0]);
    WriteValue(S, ShaIdx[1]);
    WriteValue(S, RoIdx[0]);
    WriteValue(S, RoIdx[1]);
    WriteValue(S, static_cast<std::uint8_t>(UseSlope));
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const TMASlpRec& g : FItems) {
        WriteValue(S, static_cast<std::uint8_t>(g.nLRFlg));
        WriteValue(S, g.dSlp_line);
        WriteValue(S, g.dSlp_Curve);
        WriteName256(S, g.szName);
        WriteValue(S, static_cast<std::int32_t>(g.IdxList.size()));
        for (std::int32_t i : g.IdxList)
            WriteValue(S, i);
    }
}

void TMASlp::LoadFromStream(TStream& S) {
    ClearGroups();
    FRewrite = ReadBoolean(S);
    ReadValue(S, ShaIdx[0]);
    ReadValue(S, ShaIdx[1]);
    ReadValue(S, RoIdx[0]);
    ReadValue(S, RoIdx[1]);
    std::uint8_t use = 0;
    ReadValue(S, use);
    // Unknown bytes read as the slope for straights, and likewise below as the left side.
    UseSlope = use == 1 ? usCurve : usLine;
    // The least size of a group is 277 bytes: the side, two slopes, the name field and an index
    // count of 0.
    const std::int32_t n = ReadCount(S, 1 + 16 + 256 + 4);
    std::vector<TMASlpRec> groups(static_cast<size_t>(n));
    for (TMASlpRec& g : groups) {
        std::uint8_t lr = 0;
        ReadValue(S, lr);
        g.nLRFlg = lr == 1 ? lfR : lfL;
        ReadValue(S, g.dSlp_line);
        ReadValue(S, g.dSlp_Curve);
        g.szName = ReadName256(S);
        const std::int32_t m = ReadCount(S, 4);
        g.IdxList.resize(static_cast<size_t>(m));
        for (std::int32_t& i : g.IdxList)
            ReadValue(S, i);
    }
    // Taken over once all groups have been read; after a failure the list stays empty. ShaIdx and
    // RoIdx are kept as read, and GroupSlope checks them against Count().
    FItems = std::move(groups);
}

} // namespace kel
