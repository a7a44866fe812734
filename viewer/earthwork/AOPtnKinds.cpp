/*
 * Stores, edits and queries the rows of earthwork patterns, each a station range with extra data:
 * edges taken from another route, stretches without slopes, intersections, earth directions and
 * slope styles. A list makes its own row type through NewItem, so the static casts in the GetItems
 * methods hold, and its saving and loading go through the shared block helpers. Row loaders reset
 * trailing fields first and read them only while data remains, so writer and reader must keep the
 * same field order. Edge rows also hold a runtime binding to a route cache, which is never saved
 * and is built by InitAraCache. Style rows marked as having no slopes can be copied into a list of
 * slope-free ranges.
 */
#include "viewer/earthwork/AOPtnKinds.h"

#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "core/records/TeskNose.h"
#include "core/records/TeskSyu.h"
#include "engine/render/Lookup3.h"
#include "platform/sys/Codec.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/routecache/TeskRampCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// Folds only ASCII a to z by subtracting 32 ('a' 97 becomes 'A' 65), so bytes of multi-byte UTF-8
// characters must match exactly. The unsigned casts keep bytes above 127 from turning negative in
// the range tests.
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

// The two vectors run in parallel: the name at index i of the old list becomes the one at index i
// of the new list. Only the first match counts, so a chain such as A to B, B to C turns A into B
// and not C.
void RenameIn(std::string& FileName, const std::vector<std::string>& AOldName,
              const std::vector<std::string>& ANewName) {
    for (std::size_t i = 0; i < AOldName.size(); ++i)
        if (SameNameNoCase(AOldName[i], FileName)) {
            // A match without a counterpart in a shorter new list leaves the name as it is and
            // still ends the search.
            if (i < ANewName.size())
                FileName = ANewName[i];
            return;
        }
}

std::uint8_t ReadByte(TStream& S) {
    std::uint8_t b = 0;
    ReadValue(S, b);
    return b;
}

// Clear is virtual, so a list that overrides it also resets its own settings here. Values stored
// after the block must therefore be read after this call, or they would be lost.
void ReadListBlock(TAOPtnListBase& L, TStream& S) {
    L.Clear();
    ReadBlock(S, [&](TStream& B) { L.ComLoadFromStream(B); });
}

void WriteListBlock(const TAOPtnListBase& L, TStream& S) {
    WriteBlock(S, [&](TStream& B) { L.ComSaveToStream(B); });
}

} // namespace

std::string ProjectDataFileName(const std::string& Name) {
    TDataFileCtl* ctl = GetProjectFileDataCtl(Name);
    if (!ctl || !ctl->lpName)
        return Name;
    return Utf16ToUtf8(std::u16string_view(ctl->lpName));
}

// --- width edges ---

TAOPtnFkEdgeData::~TAOPtnFkEdgeData() {
    ClearAra();
}

// Drops the binding without deleting the cache, which the row does not own. FCacheList and the
// route name stay, so InitAraCache can bind again.
void TAOPtnFkEdgeData::ClearAra() {
    FAraCache = nullptr;
    FHeiList.Clear();
    FIsInitAraCache = false;
}

void TAOPtnFkEdgeData::InitAraCache() {
    if (FIsInitAraCache && FAraCache)
        FAraCache->UpdateNoseAraCache();
    // Set before the lookup, so the flag says that binding was tried, not that it succeeded; test
    // AraCache() for that.
    FIsInitAraCache = true;
    if (!FCacheList)
        return;
    const int idx = FCacheList->IndexOfName(FFileName, true);
    if (idx < 0)
        return;
    FAraCache = FCacheList->GetItems(idx);
    // The alignment data is dereferenced below, so a cache without it must be rejected first.
    if (!FAraCache || !FAraCache->GetIsVisible() || !FAraCache->IsSyu()) {
        FAraCache = nullptr;
        return;
    }
    TTeskSYU* syu = FAraCache->GetSyuData();
    FCacheSta = {syu->ssta, syu->esta};
    // On a successful bind the indices from the cache replace those set by hand or loaded from a
    // stream, and the height list is built for the block that FOfkIdx now names.
    FJsfIdx = FAraCache->GetJsfIdx();
    FOfkIdx = FAraCache->GetOfkIdx();
    MakeOfkHeiList(syu, FAraCache->GetOfkBlock(FOfkIdx), FHeiList);
    FAraCache->UpdateNoseAraCache();
}

// Any non-zero se means the second end. The end counts as laid when Mode1 is 0 or when bits 12 to
// 15 of TypeK hold 2, as in 0x2000; it must also join the given cache and have both its output and
// its heights on.
bool IsQualifyingNoseEnd(TTeskRampCache& Cache, int se, std::int32_t CacheID) {
    TTeskAR1* ar1 = Cache.GetNoseData();
    if (!ar1)
        return false;
    const TTeskNOSE& n = ar1->Nose[se != 0 ? 1 : 0];
    const bool laid = n.Mode1 == 0 || ((n.NoseData.TypeK >> 12) & 0xF) == 2;
    return laid && Cache.GetCCacheID(se) == CacheID && Cache.GetIsNoseOut(se) && Cache.GetIsNoseHei(se);
}

// Tries to bind the row first, so callers need not do it. On failure CNoseData is null and nSe is
// -1, but nID keeps the caller's value, so read it only after a true result.
bool TAOPtnFkEdgeData::FindCNoseData(std::int32_t cCacheID, double dSta1, double dSta2,
                                     TCNoseData*& CNoseData, int& nSe, int& nID) {
    nSe = -1;
    CNoseData = nullptr;
    InitAraCache();
    if (!FAraCache || !FAraCache->IsNose())
        return false;
    for (int se = 0; se < 2; ++se) {
        if (!IsQualifyingNoseEnd(*FAraCache, se, cCacheID))
            continue;
        TCNoseData* nd = FAraCache->GetCNoseData(se);
        if (!nd)
            continue;
        // The ranges must share more than a touching point: a nose at 100..120 is skipped for a
        // query of 120..150, since 120 + 1e-6 > 120. The test assumes dSta1 <= dSta2.
        if (nd->DAT.dNoseSta[0] > dSta2 - 1e-6 || dSta1 + 1e-6 > nd->DAT.dNoseSta[1])
            continue;
        CNoseData = nd;
        nSe = se;
        nID = FAraCache->CacheID();
        return true;
    }
    return false;
}

void TAOPtnFkEdgeData::SaveToStream(TStream& AStream) const {
    SaveRange32(AStream);
    WriteUString(AStream, FFileName);
    WriteValue(AStream, FOfkIdx);
    WriteValue(AStream, FJsfIdx);
    WriteValue(AStream, FID);
    WriteValue(AStream, FRmpDir);
}

void TAOPtnFkEdgeData::LoadFromStream(TStream& AStream) {
    // The old binding belongs to the previous file name, so it is dropped before the fields
    // change.
    ClearAra();
    LoadRange32(AStream);
    ReadUString(AStream, FFileName);
    ReadValue(AStream, FOfkIdx);
    ReadValue(AStream, FJsfIdx);
    ReadValue(AStream, FID);
    // Reset first so that a reused row does not keep an old direction when the stream ends before
    // this field.
    FRmpDir = 0;
    if (!IsStreamEnd(AStream))
        ReadValue(AStream, FRmpDir);
    // The stored name is replaced by the one the project library keeps, so that later lookups by
    // name use the current spelling.
    FFileName = ProjectDataFileName(FFileName);
}

void TAOPtnFkEdgeData::ChangeFileName(const std::vector<std::string>& AOldName,
                                      const std::vector<std::string>& ANewName) {
    RenameIn(FFileName, AOldName, ANewName);
}

void TAOPtnFkEdgeList::ClearAra() {
    for (int i = 0; i < Count(); ++i)
        GetItems(i).ClearAra();
}

void TAOPtnFkEdgeList::SaveToStream(TStream& AStream) const {
    WriteListBlock(*this, AStream);
}

void TAOPtnFkEdgeList::LoadFromStream(TStream& AStream) {
    ReadListBlock(*this, AStream);
}

// --- ranges without slopes ---

void TAOPtnNrNoneData::ReverseData(double, double) {
    // Reversing the route exchanges start and end, so each flag must move with its end.
    std::swap(FIsFixInsert1, FIsFixInsert2);
}

// Writes the raw flags, not the IsFixInsert getters, so a flag hidden by an included end survives
// a save and load.
void TAOPtnNrNoneData::SaveToStream(TStream& AStream) const {
    SaveRange32(AStream);
    WriteBoolean(AStream, FIsFixInsert1);
    WriteBoolean(AStream, FIsFixInsert2);
}

void TAOPtnNrNoneData::LoadFromStream(TStream& AStream) {
    LoadRange32(AStream);
    FIsFixInsert1 = false;
    FIsFixInsert2 = false;
    if (!IsStreamEnd(AStream))
        FIsFixInsert1 = ReadByte(AStream) != 0;
    if (!IsStreamEnd(AStream))
        FIsFixInsert2 = ReadByte(AStream) != 0;
}

int TAOPtnNrNoneList::AddDivSta(double dSta1, double dSta2, int seDirect) {
    const int i = Add(dSta1, dSta2);
    auto& r = GetItems(i);
    r.SetStaEdge1(seDirect != 0 ? semExclude : semInclude);
    r.SetStaEdge2(seDirect == 0 ? semExclude : semInclude);
    return i;
}

// Folds later rows into row i wherever they meet, so row i grows and row j disappears. With row i
// at 0..100, a row j at 50..150 gives a < 0 and b == 0, so i takes j's end and becomes 0..150; a j
// at 20..30 gives a < 0 and b > 0 and is simply deleted.
void TAOPtnNrNoneList::mergeOverLap() {
    for (int i = 0; i < Count(); ++i) {
        // Runs downwards so that Delete(j) shifts only rows already visited. The references are
        // fetched again on each pass because a deletion can make them stale.
        for (int j = Count() - 1; j > i; --j) {
            auto& ri = GetItems(i);
            auto& rj = GetItems(j);
            // The signs tell where row i's ends lie seen from row j: negative before it, 0 within
            // it, positive past it. A start past j or an end before j means the two do not meet.
            const int a = rj.IsRange(ri.Sta1()), b = rj.IsRange(ri.Sta2());
            if (a > 0 || b < 0)
                continue;
            // The row's smaller and larger station, with their modes, as
            // stored in the two fields.
            const bool io = ri.RawSta1() <= ri.RawSta2();
            const bool jo = rj.RawSta1() <= rj.RawSta2();
            auto takeStart = [&] {
                const double s = rj.Sta1();
                if (io)
                    ri.SetSta1(s);
                else
                    ri.SetSta2(s);
                ri.SetStaEdge1(rj.StaEdge1());
                ri.FIsFixInsert1 = rj.FIsFixInsert1;
            };
            auto takeEnd = [&] {
                const double s = rj.Sta2();
                if (io)
                    ri.SetSta2(s);
                else
                    ri.SetSta1(s);
                ri.SetStaEdge2(rj.StaEdge2());
                ri.FIsFixInsert2 = rj.FIsFixInsert2;
            };
            (void)jo;
            if (a < 0 && b > 0) {
                Delete(j);
            } else if (a == 0 && b == 0) {
                // Row j covers row i entirely, so i takes over both ends. Everything must be
                // copied before the deletion, as rj is no longer valid afterwards.
                takeStart();
                takeEnd();
                Delete(j);
            } else if (a == 0) {
                takeStart();
                Delete(j);
            } else if (b == 0) {
                takeEnd();
                Delete(j);
            }
        }
    }
}

void TAOPtnNrNoneList::SaveToStream(TStream& AStream) const {
    WriteListBlock(*this, AStream);
}

void TAOPtnNrNoneList::LoadFromStream(TStream& AStream) {
    ReadListBlock(*this, AStream);
}

// --- slope intersections ---

std::int32_t TAOPtnNrInterData::OrderIdx() const noexcept {
    switch (FOrder) {
    case nioMain:
        return 1;
    case nioSub:
        return 2;
    case nioConect:
        return 3;
    case nioClear:
        return 4;
    default:
        return 0;
    }
}

// Inverse of OrderIdx; an index outside 1..4 gives nioNone.
void TAOPtnNrInterData::SetOrderIdx(std::int32_t v) noexcept {
    switch (v) {
    case 1:
        FOrder = nioMain;
        break;
    case 2:
        FOrder = nioSub;
        break;
    case 3:
        FOrder = nioConect;
        break;
    case 4:
        FOrder = nioClear;
        break;
    default:
        FOrder = nioNone;
    }
}

void TAOPtnNrInterData::SaveToStream(TStream& AStream) const {
    SaveRange32(AStream);
    WriteUString(AStream, FFileName);
    // The order is stored as its ordinal and read back unmapped.
    WriteValue(AStream, static_cast<std::uint8_t>(FOrder));
    WriteUString(AStream, FPlnName);
    WriteValue(AStream, static_cast<std::uint8_t>(FGrdPolyType));
}

void TAOPtnNrInterData::LoadFromStream(TStream& AStream) {
    LoadRange32(AStream);
    ReadUString(AStream, FFileName);
    FOrder = nioNone;
    FPlnName.clear();
    FGrdPolyType = gptDefault;
    if (!IsStreamEnd(AStream)) {
        const std::uint8_t o = ReadByte(AStream);
        // Values above the last enumerator, 4, become nioNone, so an unknown byte never turns into
        // an invalid enum value.
        FOrder = o <= nioConect ? static_cast<TAONrInterOrder>(o) : nioNone;
    }
    FFileName = ProjectDataFileName(FFileName);
    if (!IsStreamEnd(AStream))
        ReadUString(AStream, FPlnName);
    if (!IsStreamEnd(AStream)) {
        const std::uint8_t g = ReadByte(AStream);
        FGrdPolyType = g == 1 ? gptGrdLine : g == 2 ? gptEarthLine : gptDefault;
    }
}

void TAOPtnNrInterData::ChangeFileName(const std::vector<std::string>& AOldName,
                                       const std::vector<std::string>& ANewName) {
    RenameIn(FFileName, AOldName, ANewName);
}

int TAOPtnNrInterList::AddInter(double dSta1, double dSta2, const std::string& szName,
                                TAONrInterOrder AOrder) {
    const int i = Add(dSta1, dSta2);
    GetItems(i).SetFileName(szName);
    GetItems(i).SetOrder(AOrder);
    return i;
}

void TAOPtnNrInterList::SaveToStream(TStream& AStream) const {
    WriteListBlock(*this, AStream);
}

void TAOPtnNrInterList::LoadFromStream(TStream& AStream) {
    ReadListBlock(*this, AStream);
}

// --- earth directions ---

std::int32_t TAOPtnEarthDirList::FindEarthDir(double dSta) const {
    const int i = FindSta(dSta);
    return i < 0 ? -1 : GetItems(i).EarthDir();
}

void TAOPtnEarthDirList::SaveToStream(TStream& AStream) const {
    WriteListBlock(*this, AStream);
}

void TAOPtnEarthDirList::LoadFromStream(TStream& AStream) {
    ReadListBlock(*this, AStream);
}

// --- standard slopes ---

std::int32_t EarthTypesToIdx(TMKHEarthTypes v) noexcept {
    switch (v) {
    case kEarthFill:
        return 1;
    case kEarthCut:
        return 2;
    case kEarthFlat:
        return 3;
    default:
        return 0;
    }
}

bool EarthIdxToTypes(std::int32_t idx, TMKHEarthTypes& v) noexcept {
    switch (idx) {
    case 0:
        v = kEarthFill | kEarthCut;
        return true;
    case 1:
        v = kEarthFill;
        return true;
    case 2:
        v = kEarthCut;
        return true;
    case 3:
        v = kEarthFlat;
        return true;
    default:
        return false;
    }
}

TAOPtnStdNoriData::TAOPtnStdNoriData(TAOPtnListBase* AOwner) : TAOPtnDataBase(AOwner) {
    Defaults();
}

// Used by the constructor and again at the start of loading. A new row inherits the style index of
// its owning list; without an owner of that type the cast gives null and the index is 0.
void TAOPtnStdNoriData::Defaults() noexcept {
    const auto* l = dynamic_cast<const TAOPtnStdNoriList*>(Owner());
    FIndex = l ? l->DataIndex() : 0;
    FFastEarth = 0;
    FIsNrNone = false;
    FFixEarthDir = fedNone;
    FValidEarthType = kEarthFill | kEarthCut;
    FIsEarthRound = {false, false};
    FEarthRoundLen = {10.0, 10.0};
    FDataName.clear();
}

// Entry 0 stands for no slopes and entry n for style n - 1, so 3 stores index 2. Choosing 0 leaves
// FIndex untouched, so the row keeps its style index and does not become one of the -1 rows that
// DeleteInterNrNone removes.
void TAOPtnStdNoriData::SetDispIndex(std::int32_t v) noexcept {
    if (v == 0) {
        FIsNrNone = true;
    } else {
        FIsNrNone = false;
        FIndex = v - 1;
    }
}

std::int32_t TAOPtnStdNoriData::DispFastEarth() const noexcept {
    if (FFixEarthDir == fedFill)
        return 3;
    if (FFixEarthDir == fedCut)
        return 4;
    return FFastEarth;
}

// One selection drives two fields: 0..2 set FFastEarth and lift the fixed direction, while 3 and 4
// fix fill or cut and set FFastEarth to 0 or 1. Other values change nothing.
void TAOPtnStdNoriData::SetDispFastEarth(std::int32_t v) noexcept {
    if (v >= 0 && v <= 2) {
        FFastEarth = v;
        FFixEarthDir = fedNone;
    } else if (v == 3) {
        FFastEarth = 0;
        FFixEarthDir = fedFill;
    } else if (v == 4) {
        FFastEarth = 1;
        FFixEarthDir = fedCut;
    }
}

void TAOPtnStdNoriData::SetDispEarthRoundLen(int se, double v) noexcept {
    FEarthRoundLen[Se(se)] = std::fabs(v);
}

bool TAOPtnStdNoriData::GetIsEarthRound(int se) const noexcept {
    return FEarthRoundLen[Se(se)] > 0 && FIsEarthRound[Se(se)];
}

// The effective length: 0 while rounding is off, although the entered length stays stored for when
// it is switched on again.
double TAOPtnStdNoriData::GetEarthRoundLen(int se) const noexcept {
    return FIsEarthRound[Se(se)] ? FEarthRoundLen[Se(se)] : 0.0;
}

// The station where rounding stops inside the row. For 100..150 with both lengths 10 and both
// flags on, it is 110 at the start and 140 at the end.
double TAOPtnStdNoriData::GetEarthRoundSta(int se) const noexcept {
    return se == 0 ? Sta1() + GetEarthRoundLen(0) : Sta2() - GetEarthRoundLen(1);
}

// Makes the two roundings fit into the row. For 100..115 with lengths 10 and 10 the inner stations
// are 110 and 105, so they meet at 107.5 and both lengths become 7.5, with a true result.
bool TAOPtnStdNoriData::ChkValidRoundLen() noexcept {
    const double p0 = GetEarthRoundSta(0), p1 = GetEarthRoundSta(1);
    if (p0 <= p1)
        return true;
    // Passes only if each rounding fits the row by itself. With non-negative lengths this implies
    // that both flags are on, so no switched-off length is overwritten below.
    const bool ok = !(Sta1() > p1 || p0 > Sta2());
    if (ok) {
        const double m = (p0 + p1) * 0.5;
        FEarthRoundLen[0] = m - Sta1();
        FEarthRoundLen[1] = Sta2() - m;
    } else {
        // A rounding longer than the row cannot be shared out, so both are switched off and false
        // is returned; the lengths stay stored.
        FIsEarthRound = {false, false};
    }
    return ok;
}

// Chains the hash through ACode, so calls for several rows can be linked and their order matters.
// It covers the earth types, stations and effective rounding lengths; editing a switched-off
// length leaves the code unchanged, as do the style index and the data name.
std::int32_t TAOPtnStdNoriData::MakeHashCode(std::int32_t ACode) const noexcept {
    const std::uint8_t vt = FValidEarthType;
    std::uint32_t h = hashlittle(&vt, 1, static_cast<std::uint32_t>(ACode));
    for (int se = 0; se < 2; ++se) {
        const double s = GetSta(se), l = GetEarthRoundLen(se);
        h = hashlittle(&s, sizeof s, h);
        h = hashlittle(&l, sizeof l, h);
    }
    return static_cast<std::int32_t>(h);
}

void TAOPtnStdNoriData::SwapData() noexcept {
    std::swap(FIsEarthRound[0], FIsEarthRound[1]);
    std::swap(FEarthRoundLen[0], FEarthRoundLen[1]);
}

// Writes the stations as doubles itself instead of calling SaveRange32 like the rows above, so its
// range format is not interchangeable with theirs.
void TAOPtnStdNoriData::SaveToStream(TStream& AStream) const {
    WriteValue(AStream, RawSta1());
    WriteValue(AStream, RawSta2());
    WriteValue(AStream, static_cast<std::uint8_t>(StaEdge1()));
    WriteValue(AStream, static_cast<std::uint8_t>(StaEdge2()));
    WriteValue(AStream, FIndex);
    WriteValue(AStream, FFastEarth);
    WriteBoolean(AStream, FIsNrNone);
    WriteValue(AStream, static_cast<std::uint8_t>(FFixEarthDir));
    WriteValue(AStream, FValidEarthType);
    WriteBoolean(AStream, FIsEarthRound[0]);
    WriteValue(AStream, FEarthRoundLen[0]);
    WriteBoolean(AStream, FIsEarthRound[1]);
    WriteValue(AStream, FEarthRoundLen[1]);
    WriteString(AStream, FDataName);
}

void TAOPtnStdNoriData::LoadFromStream(TStream& AStream) {
    Defaults();
    double s1 = 0, s2 = 0;
    ReadValue(AStream, s1);
    ReadValue(AStream, s2);
    SetSta1(s1);
    SetSta2(s2);
    SetStaEdge1(ReadByte(AStream) != 0 ? semExclude : semInclude);
    SetStaEdge2(ReadByte(AStream) != 0 ? semExclude : semInclude);
    ReadValue(AStream, FIndex);
    ReadValue(AStream, FFastEarth);
    if (!IsStreamEnd(AStream))
        FIsNrNone = ReadByte(AStream) != 0;
    if (!IsStreamEnd(AStream)) {
        const std::uint8_t f = ReadByte(AStream);
        FFixEarthDir = f == fedFill ? fedFill : f == fedCut ? fedCut : fedNone;
    }
    // These five values form one group behind a single end test, so a writer must store all of
    // them or none. The mask 7 keeps only the fill, cut and flat bits.
    if (!IsStreamEnd(AStream)) {
        FValidEarthType = static_cast<TMKHEarthTypes>(ReadByte(AStream) & 7u);
        FIsEarthRound[0] = ReadByte(AStream) != 0;
        ReadValue(AStream, FEarthRoundLen[0]);
        FIsEarthRound[1] = ReadByte(AStream) != 0;
        ReadValue(AStream, FEarthRoundLen[1]);
    }
    if (!IsStreamEnd(AStream))
        ReadString(AStream, FDataName);
}

TAOPtnStdNoriData* TAOPtnStdNoriList::GetItems(int nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        return nullptr;
    return static_cast<TAOPtnStdNoriData*>(&TAOPtnListBase::GetItems(nIdx));
}

// The index -1 marks rows added this way, so that DeleteInterNrNone can remove them again without
// touching slope-free rows that carry a style index.
int TAOPtnStdNoriList::AddNrNone(double dSta1, double dSta2) {
    const int i = Add(dSta1, dSta2);
    GetItems(i)->SetIsNrNone(true);
    GetItems(i)->SetDataIndex(-1);
    return i;
}

void TAOPtnStdNoriList::DeleteInterNrNone() {
    // Counts down so that a deletion does not shift rows still to be checked.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItems(i)->DataIndex() < 0)
            Delete(i);
}

// Appends to the target without clearing it. The ends are added as excluded because the fix-insert
// flags only take effect at excluded ends.
void TAOPtnStdNoriList::SetNrNone(TAOPtnNrNoneList& lpNrNone) const {
    for (int i = 0; i < Count(); ++i) {
        const auto* r = GetItems(i);
        if (!r->IsNrNone())
            continue;
        const int k = lpNrNone.Add(r->Sta1(), r->Sta2(), semExclude);
        lpNrNone.GetItems(k).SetIsFixInsert1(true);
        lpNrNone.GetItems(k).SetIsFixInsert2(true);
    }
}

// True when the station lies inside a slope-free row or between two that abut. Otherwise Akind
// tells what it touches: bit 1 a row's start, bit 2 a row's end. The bits are added to the
// caller's value, so Akind must start at 0.
bool TAOPtnStdNoriList::IsRangeNrNone(double dSta, std::int32_t& Akind) const {
    std::int32_t bits = 0;
    for (int i = 0; i < Count(); ++i) {
        const auto* r = GetItems(i);
        if (!r->IsNrNone())
            continue;
        if (r->Sta1() < dSta - 1e-8 && r->Sta2() > dSta + 1e-8) {
            Akind |= bits;
            return true;
        }
        std::int32_t t = 0;
        if (std::fabs(r->Sta1() - dSta) < 1e-8)
            t |= 1;
        if (std::fabs(r->Sta2() - dSta) < 1e-8)
            t |= 2;
        // A row of practically no length has both ends at the station; without this reset it would
        // pass for two abutting rows.
        if (t == 3)
            t = 0;
        bits |= t;
        // With rows 0..50 and 50..80, station 50 gets bit 2 from the first and bit 1 from the
        // second; together they make 3, so no slope lies between them.
        if (bits == 3) {
            Akind |= bits;
            return true;
        }
    }
    Akind |= bits;
    return false;
}

// Treats the space outside ssta..esta as slope-free. A row 0..50 queried at 0 with ssta 0 gets bit
// 1 from its start and bit 2 from the limit, so the result is true. A station that touches no row
// returns early and stays false.
bool TAOPtnStdNoriList::IsRangeNrNone(double dSta, double ssta, double esta, std::int32_t& Akind) const {
    const bool r = IsRangeNrNone(dSta, Akind);
    if (r || Akind <= 0)
        return r;
    if (std::fabs(ssta - dSta) < 1e-8)
        Akind |= 2;
    if (std::fabs(esta - dSta) < 1e-8)
        Akind |= 1;
    return Akind == 3 ? true : r;
}

void TAOPtnStdNoriList::Clear() {
    TAOPtnListBase::Clear();
    FIndex = 0;
    FValidEarthType = kEarthFill | kEarthCut;
}

// Puts rows with slopes before the slope-free ones and orders each group by start station, so the
// list as a whole is not in station order.
void TAOPtnStdNoriList::Sort() {
    SortBy([](const TAOPtnDataBase& a, const TAOPtnDataBase& b) {
        const bool na = static_cast<const TAOPtnStdNoriData&>(a).IsNrNone();
        const bool nb = static_cast<const TAOPtnStdNoriData&>(b).IsNrNone();
        if (na != nb)
            return !na;
        return a.Sta1() < b.Sta1() - 1e-8;
    });
}

void TAOPtnStdNoriList::ReverseSta(double ssta, double esta) {
    TAOPtnListBase::ReverseSta(ssta, esta);
    // The rounding settings belong to the ends of a row, so they change places when the route runs
    // the other way.
    for (int i = 0; i < Count(); ++i)
        GetItems(i)->SwapData();
}

void TAOPtnStdNoriList::SaveToStream(TStream& AStream) const {
    WriteListBlock(*this, AStream);
    WriteValue(AStream, FIndex);
    WriteValue(AStream, FFastEarth);
    WriteValue(AStream, FValidEarthType);
}

void TAOPtnStdNoriList::LoadFromStream(TStream& AStream) {
    // Clears the list first, which also sets the valid earth types to fill and cut; that value
    // stays if the stream ends before the last field.
    ReadListBlock(*this, AStream);
    ReadValue(AStream, FIndex);
    ReadValue(AStream, FFastEarth);
    if (!IsStreamEnd(AStream))
        FValidEarthType = static_cast<TMKHEarthTypes>(ReadByte(AStream) & 7u);
}

// The factory makes both sides TAOPtnStdNoriList objects, which the cast in GetItems of this class
// relies on.
TAOPtnStdNoriListLR::TAOPtnStdNoriListLR()
    : TAOPtnListLRBase(
          [] { return std::unique_ptr<TAOPtnListBase>(std::make_unique<TAOPtnStdNoriList>()); }) {}

void TAOPtnStdNoriListLR::SaveToStream(TStream& AStream) const {
    WriteBlock(AStream, [&](TStream& S) { ComSaveToStream(S); });
}

void TAOPtnStdNoriListLR::LoadFromStream(TStream& AStream) {
    ReadBlock(AStream, [&](TStream& S) { ComLoadFromStream(S); });
}

} // namespace kel
