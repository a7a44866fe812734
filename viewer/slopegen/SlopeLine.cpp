/*
 * Holds slope lines, each a chain of road parts with reference point lists along it and one set of
 * slope data for each of those lists. InitNorimen creates the slope data from the reference lists;
 * the pattern steps and SetRvinNone work on that data and so have to follow it. Across rebuilds a
 * line is recognised by the hash of its chain, and among equal hashes by how far its road
 * stretches overlap, which is how names and blend references are carried over. Loads read into
 * fresh objects and take them over at the end, so a failed read leaves the earlier content in
 * place.
 */
#include "viewer/slopegen/SlopeLine.h"

#include "core/base/AnsiTextHelpers.h"
#include "core/base/Stream.h"
#include "engine/drawing/PolylineList.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "viewer/routecache/TeskAraCache.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// Refuses a count that the bytes left cannot hold, before anything is built from it. Dividing the
// bytes left avoids an overflow that multiplying the count could cause. With 20 bytes left and 8
// per item, 2 passes and 3 raises. AMinBytes must be above 0.
void CheckCount(std::int32_t n, TStream& S, std::int64_t AMinBytes, const char* AWhat) {
    if (n < 0 || n > BytesLeft(S) / AMinBytes)
        throw EReadError(std::string(AWhat) + "の数が不正です: " + std::to_string(n));
}

std::string BareFileName(const std::string& APath) {
    std::string name = win::ExtractFileName(APath);
    const std::string ext = win::ExtractFileExt(name);
    return name.substr(0, name.size() - ext.size());
}

} // namespace

// --- chain of road parts ---

TOrv3DNorimenAreaBase& TOrv3DNorimenAreasBase::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("道路区間の番号が範囲外です: " + std::to_string(i));
    return *FList[static_cast<std::size_t>(i)];
}

void TOrv3DNorimenAreasBase::Delete(int i) {
    if (i >= 0 && i < Count())
        FList.erase(FList.begin() + i);
}

// The type code stands outside the part's block, so that the loader can choose the class first and
// can pass over the block when it knows no class for the code.
void TOrv3DNorimenAreasBase::ComSaveToStream(TStream& AStream) const {
    WriteValue(AStream, static_cast<std::int32_t>(Count()));
    for (const auto& a : FList) {
        WriteValue(AStream, static_cast<std::int32_t>(AreaTypeOf(*a)));
        WriteBlock(AStream, [&a](TStream& S) { a->SaveToStream(S); });
    }
}

void TOrv3DNorimenAreasBase::ComLoadFromStream(TStream& AStream) {
    std::vector<std::unique_ptr<TOrv3DNorimenAreaBase>> fresh;
    std::int32_t n = 0;
    ReadValue(AStream, n);
    // A part is at least its code and its block length.
    CheckCount(n, AStream, 8, "道路区間");
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t code = 0;
        ReadValue(AStream, code);
        std::unique_ptr<TOrv3DNorimenAreaBase> a = AreaClassOfType(code);
        // A part of an unknown code is dropped and reading goes on behind its block, so the chain
        // can end up shorter than n: three stored parts with one unknown code give two.
        if (!a) {
            ReadBlockSkip(AStream);
            continue;
        }
        ReadBlock(AStream, [&a](TStream& S) { a->LoadFromStream(S); });
        fresh.push_back(std::move(a));
    }
    FList.swap(fresh);
}

void TOrv3DNorimenAreasBase::Assign(const TOrv3DNorimenAreasBase& ASource) {
    if (&ASource == this)
        return;
    // Going through the stream rebuilds each part in its own class from the type code and shares
    // no part with the source.
    TMemoryStream m;
    ASource.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// Every part starts from its own name. A part that is a line alone and whose route is in the cache
// takes the cached comment instead, or the bare file name when that comment is empty. AraInfo is
// read without a test, so a part that answers true to IsAloneLine must supply it.
void TOrv3DNorimenAreasBase::updateLineComment(TTeskAraCacheList& AraCacheList) {
    for (auto& a : FList) {
        std::string text = a->Name();
        if (a->IsAloneLine()) {
            const TAraInfo_Rec* ara = a->AraInfo();
            const int i = AraCacheList.indexOfID(ara->ID);
            if (i >= 0) {
                text = AraCacheList.GetItems(i)->GetComment();
                if (text.empty())
                    text = BareFileName(ara->FileName());
            }
        }
        a->SetComment(text);
    }
}

// Each part hashes on top of the result so far, so the same parts in another order generally give
// another code. An empty chain gives 0.
std::int32_t TOrv3DNorimenAreasBase::MakeHashCode() const {
    std::int32_t h = 0;
    for (const auto& a : FList)
        h = a->AreaHash(h);
    return h;
}

std::vector<TRoadStretch> TOrv3DNorimenAreasBase::Stretches() const {
    std::vector<TRoadStretch> out;
    for (const auto& a : FList)
        a->Stretches(out);
    return out;
}

// The chain gets a block here and a second one in TOrv3DNorimenLineData::SaveToStream. Both belong
// to the stream layout, so dropping either one makes stored lines unreadable.
void TOrv3DNorimenAreaLine::SaveToStream(TStream& AStream) const {
    WriteBlock(AStream, [this](TStream& S) { ComSaveToStream(S); });
}

void TOrv3DNorimenAreaLine::LoadFromStream(TStream& AStream) {
    ReadBlock(AStream, [this](TStream& S) { ComLoadFromStream(S); });
}

// The chain keeps a clone, so the caller's part stays its own.
int TOrv3DNorimenAreaLine::AddArea(const TOrv3DNorimenAreaBase& Area) {
    FList.push_back(Area.Clone());
    return Count() - 1;
}

// Inserting at the front moves the existing parts up by one, so part indexes taken earlier no
// longer fit.
int TOrv3DNorimenAreaLine::InsArea(const TOrv3DNorimenAreaBase& Area) {
    FList.insert(FList.begin(), Area.Clone());
    return 0;
}

// The value one part returns is handed to the next as its input, and the last one is the result;
// an empty chain gives 0.
double TOrv3DNorimenAreaLine::ResetLenInfo() {
    double len = 0;
    for (auto& a : FList)
        len = a->ResetLenInfo(len);
    return len;
}

// Cuts the chain into separate lines appended to AList. With two or more nactRvin parts, each of
// them closes the line before it and the line it is on. Where the parts are added here, X R Y R Z
// gives the five lines X, R, Y, R and Z, while X R Y with a single R stays one line.
void TOrv3DNorimenAreaLine::MakeAreaLine(TAreaLineOwnList& AList) const {
    const auto n =
        std::count_if(FList.begin(), FList.end(), [](const auto& a) { return a->ClassTypeID() == nactRvin; });
    TOrv3DNorimenAreaLine* current = nullptr;
    for (const auto& a : FList) {
        const bool rvin = a->ClassTypeID() == nactRvin;
        if (n > 1 && rvin)
            current = nullptr;
        // A part of this class adds to the list by itself and is given the line under
        // construction, null when none is open.
        if (const auto* ara = dynamic_cast<const TOrv3DNorimenAreaAra*>(a.get())) {
            ara->MakeAreaLine(AList, current);
        } else {
            if (!current) {
                AList.push_back(std::make_unique<TOrv3DNorimenAreaLine>());
                current = AList.back().get();
            }
            current->AddArea(*a);
        }
        if (n > 1 && rvin)
            current = nullptr;
    }
}

void TOrv3DNorimenAreaLine::MakeAreaNorimenRec(TTeskAraCacheList& ACacheList,
                                               std::vector<TOrv3DAreaNorimen_Rec>& AList) const {
    for (const auto& a : FList)
        a->MakeAreaNorimenRec(ACacheList, AList);
}

bool TOrv3DNorimenAreaLine::MakeIncludeNorimenRec(double ALen1, double ALen2,
                                                  std::vector<TOrv3DAreaIncludeNorimen_Rec>& AList) const {
    bool any = false;
    // The |= calls every part even after one has answered true; a short-circuit || would leave out
    // the records of the later parts.
    for (const auto& a : FList)
        any |= a->MakeIncludeNorimenRec(ALen1, ALen2, AList);
    return any;
}

bool TOrv3DNorimenAreaLine::StructRanges(const std::string& AAraFileName,
                                         const std::vector<TStructSlopeSpan>& AItems,
                                         std::vector<TStructLineRange>& AList) const {
    bool any = false;
    for (const auto& a : FList) {
        // A new record for each part keeps values from a part without a range out of the next one.
        // AList is appended to, not cleared.
        TStructLineRange r;
        if (a->StructRange(AAraFileName, AItems, r.LR, r.Len1, r.Len2, r.Item)) {
            AList.push_back(r);
            any = true;
        }
    }
    return any;
}

// When several parts match, the first in chain order is given.
bool TOrv3DNorimenAreaLine::FindLineIndex(std::int32_t aid, std::int32_t alr, double ASta,
                                          int& AIndex) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[static_cast<std::size_t>(i)]->IsIncludeAra(aid, alr, ASta)) {
            AIndex = i;
            return true;
        }
    AIndex = -1;
    return false;
}

bool TOrv3DNorimenAreaLine::IsIncludeAraID(std::int32_t aid) const {
    return std::any_of(FList.begin(), FList.end(), [aid](const auto& a) { return a->IsIncludeAraID(aid); });
}

bool TOrv3DNorimenAreaLine::IsIncludeAraName(const std::string& AFileName) const {
    return std::any_of(FList.begin(), FList.end(),
                       [&AFileName](const auto& a) { return a->IsIncludeAraName(AFileName); });
}

// --- one slope line ---

TOrv3DNorimenLineData::TOrv3DNorimenLineData(TOrv3DNorimenLineList* AOwner)
    : FOwner(AOwner), FNorimen(std::make_unique<TOrvODNnorimenList>()) {}

TOrv3DNorimenLineData::~TOrv3DNorimenLineData() = default;

TAOExPointsList& TOrv3DNorimenLineData::RefList(int i) const {
    if (i < 0 || i >= RefCount())
        throw EListError("基準点列の番号が範囲外です: " + std::to_string(i));
    return *FRefList[static_cast<std::size_t>(i)];
}

// The list holds pointers, so the returned reference stays valid when further lists are added.
TAOExPointsList& TOrv3DNorimenLineData::AddRefList() {
    FRefList.push_back(std::make_unique<TAOExPointsList>(true));
    return *FRefList.back();
}

std::string TOrv3DNorimenLineData::AraName() const {
    std::string out;
    // A flag is used instead of testing out for being empty, so that a first part with an empty
    // name still gets its separator. Nose parts are passed over before the separator is added:
    // nose, A, B gives A－B.
    bool first = true;
    for (int i = 0; i < FAreaLine.Count(); ++i) {
        const TOrv3DNorimenAreaBase& a = FAreaLine.Items(i);
        if (a.ClassTypeID() == nactNoseNP || a.ClassTypeID() == nactNoseTP)
            continue;
        if (!first)
            out += "－";
        first = false;
        out += a.AraName();
    }
    return out;
}

std::string TOrv3DNorimenLineData::Name() const {
    return FName.empty() ? AraName() : FromAnsi(FName.view());
}

void TOrv3DNorimenLineData::SetName(const std::string& AName) {
    AnsiString name = ToAnsi(AName);
    // A name equal to the one derived from the parts is stored as empty, so that Name keeps
    // following the chain when its parts change later.
    if (SameTextAnsi(name, ToAnsi(AraName())))
        name = AnsiString();
    FName = std::move(name);
}

void TOrv3DNorimenLineData::SaveToStream(TStream& AStream) {
    WriteValue(AStream, FLR);
    WriteString(AStream, FName);
    WriteBlock(AStream, [this](TStream& S) { FAreaLine.SaveToStream(S); });
    WriteBlock(AStream, [this](TStream& S) { FNorimen->SaveToStream(S); });
    WriteValue(AStream, static_cast<std::int32_t>(FRefList.size()));
    for (auto& r : FRefList)
        WriteBlock(AStream, [&r](TStream& S) {
            r->BeginSaveStream(S);
            r->EndSaveStream();
        });
    // The joined reference line and the ranges after it are optional on loading, which tests for
    // the end of the stream before each. The order must stay as it is, and a further field would
    // have to go behind them with the same test.
    WriteBlock(AStream, [this](TStream& S) {
        FRefLine.BeginSaveStream(S);
        FRefLine.EndSaveStream();
    });
    WriteBlock(AStream, [this](TStream& S) { FRvinNone.SaveToStream(S); });
}

void TOrv3DNorimenLineData::LoadFromStream(TStream& AStream) {
    TOrv3DNorimenLineData f(FOwner);
    ReadValue(AStream, f.FLR);
    ReadString(AStream, f.FName);
    ReadBlock(AStream, [&f](TStream& S) { f.FAreaLine.LoadFromStream(S); });
    ReadBlock(AStream, [&f](TStream& S) { f.FNorimen->LoadFromStream(S); });
    std::int32_t n = 0;
    ReadValue(AStream, n);
    CheckCount(n, AStream, 4, "基準点列");
    for (std::int32_t i = 0; i < n; ++i) {
        TAOExPointsList& r = f.AddRefList();
        ReadBlock(AStream, [&r](TStream& S) { TAOExLoadScope scope(r, S); });
    }
    // A stream that ends here leaves the joined line empty, and MakePointLine then draws the
    // separate reference lists.
    if (!IsStreamEnd(AStream))
        ReadBlock(AStream, [&f](TStream& S) { TAOExLoadScope scope(f.FRefLine, S); });
    if (!IsStreamEnd(AStream))
        ReadBlock(AStream, [&f](TStream& S) { f.FRvinNone.LoadFromStream(S); });
    // Everything was read: take it over.
    FLR = f.FLR;
    FName = std::move(f.FName);
    // The swaps pass the old parts, slope data and lists to f, which frees them on return.
    FAreaLine.SwapParts(f.FAreaLine);
    FNorimen.swap(f.FNorimen);
    FRefList.swap(f.FRefList);
    FRefLine.Copy(f.FRefLine);
    FRvinNone.Assign(f.FRvinNone);
}

// Parts are paired by position and only the counts are compared, so both chains should describe
// the same sequence. With different counts nothing is changed.
void TOrv3DNorimenLineData::UpdateLineAreaInfo(const TOrv3DNorimenAreaLine& AAreaLine) {
    if (FAreaLine.Count() != AAreaLine.Count())
        return;
    for (int i = 0; i < FAreaLine.Count(); ++i)
        FAreaLine.Items(i).UpdateLineAreaInfo(AAreaLine.Items(i));
}

// Throws away the earlier slope data together with the ranges gathered by AddRvinNone, so those
// ranges have to be added after this call and then applied by SetRvinNone.
void TOrv3DNorimenLineData::InitNorimen() {
    FRvinNone.Clear();
    FNorimen->Clear();
    FNorimen->ConfigInfo().initData();
    FNorimen->ConfigRef().Clear();
    for (auto& r : FRefList) {
        // The slope list was just emptied, so item i belongs to reference list i; SetRvinNone
        // relies on this pairing.
        TOrvODNnorimenData& d = FNorimen->Items(FNorimen->Add());
        d.SetLR(FLR);
        d.InitData();
        d.RefPoint().Copy(*r);
    }
}

void TOrv3DNorimenLineData::AddStdNorimenPattPattern(const TAONoriMstList& AMst,
                                                     const TAOPtnStdNoriList& APtn) {
    for (int i = 0; i < FNorimen->Count(); ++i)
        FNorimen->Items(i).AddStdNorimenPattPattern(AMst, APtn);
}

void TOrv3DNorimenLineData::AddNorimenPattern(const TAONoriMstList& AMst, const TAOPtnStdNoriList& APtn) {
    for (int i = 0; i < FNorimen->Count(); ++i)
        FNorimen->Items(i).AddNorimenPattern(AMst, APtn);
}

void TOrv3DNorimenLineData::NorimenPatternInterpolate() {
    for (int i = 0; i < FNorimen->Count(); ++i)
        FNorimen->Items(i).NorimenPatternInterpolate();
}

// Only gathers the range; the slope data does not see it until SetRvinNone runs.
void TOrv3DNorimenLineData::AddRvinNone(double ASta1, double ASta2) {
    FRvinNone.Add(ASta1, ASta2);
}

// Gives every slope data the gathered ranges with their ends moved onto nearby reference points.
// Each reference list has its own points, so the moving is done on a fresh copy for each and
// FRvinNone keeps the stations as they were added.
void TOrv3DNorimenLineData::SetRvinNone() {
    constexpr double kSnapLen = 2.0;
    for (int i = 0; i < FNorimen->Count() && i < RefCount(); ++i) {
        const TAOExPointsList& refs = RefList(i);
        TAOPtnStdNoriList snapped;
        snapped.Assign(FRvinNone);
        for (int k = 0; k < snapped.Count(); ++k) {
            TAOPtnDataBase& item = *snapped.GetItems(k);
            for (int se = 0; se < 2; ++se) {
                double s = se == 0 ? item.RawSta1() : item.RawSta2();
                TAOExPoint* p = nullptr;
                // A hit takes the point's own length. Otherwise p is the neighbour on one side and
                // a second search fetches the one on the other side; when the first search gives
                // no point, the station stays as it is.
                if (refs.SearchPnt(s, p, false)) {
                    s = p->dLen();
                } else if (p) {
                    TAOExPoint* after = nullptr;
                    refs.SearchPnt(s, after, true);
                    const double dBefore = std::fabs(s - p->dLen());
                    // Without a point after the station, its distance is set one above dBefore so
                    // that it cannot win.
                    const double dAfter = after ? std::fabs(after->dLen() - s) : dBefore + 1;
                    // A tie goes to the point after. With points at 10 and 13, station 11 moves to
                    // 10 and 11.5 moves to 13. With points at 10 and 20, station 14 is 4 away from
                    // the nearer one, more than kSnapLen, and stays.
                    const TAOExPoint* nearer = after && dAfter <= dBefore ? after : p;
                    const double d = std::fabs(nearer->dLen() - s);
                    if (d <= kSnapLen)
                        s = nearer->dLen();
                }
                item.SetSta(se, s);
            }
        }
        FNorimen->Items(i).NoneNorimen().Assign(snapped);
    }
}

// The same cache entry must both belong to a route of the chain and be visible; a hidden match
// does not end the search.
bool TOrv3DNorimenLineData::IsIncludeAraCache(TTeskAraCacheList* ACacheList) const {
    if (!ACacheList)
        return false;
    for (int i = 0; i < ACacheList->Count(); ++i) {
        TTeskAraCache* c = ACacheList->GetItems(i);
        if (c && FAreaLine.IsIncludeAraName(c->FileName()) && c->GetIsVisible())
            return true;
    }
    return false;
}

// The pointers stay owned by this line and do not outlive the next InitNorimen or load. The result
// tells whether this line has slope data, not whether AList holds something.
bool TOrv3DNorimenLineData::MakeNorimenList(std::vector<TOrvODNnorimenData*>& AList) const {
    for (int i = 0; i < FNorimen->Count(); ++i)
        AList.push_back(&FNorimen->Items(i));
    return FNorimen->Count() > 0;
}

void TOrv3DNorimenLineData::MakePointLine(TPolylineList& APolyLineList) const {
    if (FRefLine.Count() == 0) {
        for (const auto& r : FRefList)
            r->ToPolyLineList(APolyLineList);
    } else {
        FRefLine.ToPolyLineList(APolyLineList);
    }
}

// Takes the station ranges the slope data reports for Amk and turns each into records of the road
// parts it covers. Ranges are not merged, so a part touched by two ranges can be listed twice.
void TOrv3DNorimenLineData::MakeEarthRange(std::vector<TOrv3DAreaIncludeNorimen_Rec>& ARangeList,
                                           std::int32_t Amk) {
    std::vector<std::unique_ptr<TStaRange>> ranges;
    FNorimen->MakeEarthRange(ranges, Amk);
    std::vector<TOrv3DAreaIncludeNorimen_Rec> scratch;
    for (const auto& set : ranges) {
        if (!set)
            continue;
        for (int j = 0; j < set->Count(); ++j) {
            // The parts append to the list they are given, so without clearing, the records of
            // earlier ranges would be added again.
            scratch.clear();
            FAreaLine.MakeIncludeNorimenRec(set->Items(j).ssta(), set->Items(j).esta(), scratch);
            ARangeList.insert(ARangeList.end(), scratch.begin(), scratch.end());
        }
    }
}

// When the joined line has no points, both lengths are left as the caller had them.
bool TOrv3DNorimenLineData::BoxLineRange(double& ALen1, double& ALen2) const {
    const TAOExPoint* a = FRefLine.FirstPoint();
    const TAOExPoint* b = FRefLine.LastPoint();
    if (!a || !b)
        return false;
    ALen1 = a->dLen();
    ALen2 = b->dLen();
    return true;
}

// --- line list ---

double StretchOverlap(const std::vector<TRoadStretch>& A, const std::vector<TRoadStretch>& B) {
    // Adds up the common length of every pair on the same route and the same LR, taking Sta1 as
    // the lower end. 0 to 50 against 40 to 100 gives 50 - 40 = 10; stretches that only touch add
    // nothing.
    double sum = 0;
    for (const TRoadStretch& a : A)
        for (const TRoadStretch& b : B) {
            if (a.AraID != b.AraID || a.LR != b.LR)
                continue;
            const double common = std::min(a.Sta2, b.Sta2) - std::max(a.Sta1, b.Sta1);
            if (common > 0)
                sum += common;
        }
    return sum;
}

TOrv3DNorimenLineData& TOrv3DNorimenLineList::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("法面ラインの番号が範囲外です: " + std::to_string(i));
    return *FList[static_cast<std::size_t>(i)];
}

TOrv3DNorimenLineData& TOrv3DNorimenLineList::Add() {
    FList.push_back(std::make_unique<TOrv3DNorimenLineData>(this));
    return *FList.back();
}

void TOrv3DNorimenLineList::Delete(int i) {
    if (i >= 0 && i < Count())
        FList.erase(FList.begin() + i);
}

void TOrv3DNorimenLineList::Swap(TOrv3DNorimenLineList& AOther) noexcept {
    // Lines point back to their list, so both sides need new owners after the exchange.
    // LoadFromStream depends on this: its lines are made in a local list that is gone when it
    // returns.
    FList.swap(AOther.FList);
    for (auto& l : FList)
        l->FOwner = this;
    for (auto& l : AOther.FList)
        l->FOwner = &AOther;
}

void TOrv3DNorimenLineList::Assign(const TOrv3DNorimenLineList& ASource) {
    if (&ASource == this)
        return;
    TMemoryStream m;
    ASource.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TOrv3DNorimenLineList::SaveToStream(TStream& AStream) const {
    WriteValue(AStream, static_cast<std::int32_t>(Count()));
    for (const auto& l : FList)
        WriteBlock(AStream, [&l](TStream& S) { l->SaveToStream(S); });
}

void TOrv3DNorimenLineList::LoadFromStream(TStream& AStream) {
    TOrv3DNorimenLineList fresh;
    std::int32_t n = 0;
    ReadValue(AStream, n);
    CheckCount(n, AStream, 4, "法面ライン");
    for (std::int32_t i = 0; i < n; ++i) {
        TOrv3DNorimenLineData& l = fresh.Add();
        ReadBlock(AStream, [&l](TStream& S) { l.LoadFromStream(S); });
    }
    Swap(fresh);
}

// Among the lines whose chain has this hash, picks the one that shares most length with ARef.
// Overlaps of 5, 8 and 8 give the second line, or the third with APreferLast. Without ARef every
// overlap counts as 0, so the flag alone decides between the first and the last match. The hash is
// computed from the chain on each call, so it is current.
int TOrv3DNorimenLineList::BestOfHash(std::int32_t AHash, const std::vector<TRoadStretch>* ARef,
                                      bool APreferLast) const {
    int best = -1;
    double bestOverlap = -1;
    for (int i = 0; i < Count(); ++i) {
        const TOrv3DNorimenLineData& l = *FList[static_cast<std::size_t>(i)];
        if (l.FAreaLine.MakeHashCode() != AHash)
            continue;
        const double o = ARef ? StretchOverlap(*ARef, l.Stretches()) : 0.0;
        if (best < 0 || o > bestOverlap || (APreferLast && o == bestOverlap)) {
            best = i;
            bestOverlap = o;
        }
    }
    return best;
}

// Carries names given to lines of ALineList over to the matching lines here. A source without a
// name of its own is skipped, so the line here keeps its present name.
void TOrv3DNorimenLineList::ResetLineList(const TOrv3DNorimenLineList& ALineList) {
    for (auto& l : FList) {
        const std::vector<TRoadStretch> own = l->Stretches();
        const int i = ALineList.BestOfHash(l->FAreaLine.MakeHashCode(), &own, false);
        if (i < 0)
            continue;
        const TOrv3DNorimenLineData& src = ALineList.Items(i);
        if (src.HasOwnName())
            l->SetName(src.Name());
    }
}

void TOrv3DNorimenLineList::updateLineComment(TTeskAraCacheList& AraCacheList) {
    for (auto& l : FList)
        l->FAreaLine.updateLineComment(AraCacheList);
}

int TOrv3DNorimenLineList::FindHashCode(std::int32_t AHash) const {
    return BestOfHash(AHash, nullptr, true);
}

int TOrv3DNorimenLineList::FindHashCode(std::int32_t AHash, const std::vector<TRoadStretch>& ARef) const {
    return BestOfHash(AHash, &ARef, true);
}

// Gives the index of the line, not of the part within it, which is found on the way and dropped.
bool TOrv3DNorimenLineList::FindLineIndex(std::int32_t aid, std::int32_t alr, double ASta,
                                          int& AIndex) const {
    for (int i = 0; i < Count(); ++i) {
        int part = -1;
        if (FList[static_cast<std::size_t>(i)]->FAreaLine.FindLineIndex(aid, alr, ASta, part)) {
            AIndex = i;
            return true;
        }
    }
    AIndex = -1;
    return false;
}

// Compares addresses, so a line with equal content from another list is not found.
int TOrv3DNorimenLineList::IndexOf(const TOrv3DNorimenLineData* ALine) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[static_cast<std::size_t>(i)].get() == ALine)
            return i;
    return -1;
}

} // namespace kel
