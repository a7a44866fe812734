/*
 * Models the road sections a slope line is built from: part of a single route, a speed-change lane
 * with its taper, and an intersection of two roads. Sections are first gathered into lines, then
 * ResetLenInfo lays them one after another along the reference line, carrying the running length
 * from section to section. The length infos filled there are what StructRange, StaAraToRefLine and
 * MakeIncludeNorimenRec use to go between route stations and reference lengths, so they must be
 * set or loaded before those calls. MakeAreaNorimenRec instead looks the routes up in the cache
 * and returns records that point into it. Copying goes through the stream form, so a field that is
 * not written is not copied either.
 */
#include "viewer/slopegen/RoadPart.h"

#include "core/base/AnsiTextHelpers.h"
#include "core/base/Stream.h"
#include "engine/render/Lookup3.h"
#include "platform/sys/Codec.h"
#include "viewer/routecache/TeskAraCache.h"
#include "viewer/slopegen/SlopeLine.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// Half of the sixth decimal place of a station; StaLE adds it to the upper side of a comparison.
constexpr double kStaTol = 0.5e-6;

// Less-or-equal that forgives rounding: with b = 100, a = 100.0000004 still passes and a =
// 100.000001 does not. Used for both ends of a range, it widens the range by the tolerance at each
// end.
bool StaLE(double a, double b) noexcept {
    return a <= b + kStaTol;
}

// The hash of {kind, then Int32 values}, each 4 bytes little-endian.
std::int32_t HashRecord(std::uint8_t AKind, std::initializer_list<std::int32_t> AValues, std::int32_t ASeed) {
    // Room for the kind and at most three values, so a caller must not pass more. The kind fills
    // one byte and the three after it stay zero, which keeps the hashed bytes fully defined: three
    // values give 4 + 12 = 16 bytes.
    std::uint8_t buf[16] = {};
    std::size_t n = 0;
    buf[n] = AKind;
    n += 4;
    for (std::int32_t v : AValues) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            buf[n++] = static_cast<std::uint8_t>(u >> (8 * b));
    }
    return static_cast<std::int32_t>(hashlittle(buf, n, static_cast<std::uint32_t>(ASeed)));
}

// The route name is held as ANSI text, so the file name is converted before the two are compared.
bool SameFile(const TAraInfo_Rec& AAra, const std::string& AFileName) {
    return SameTextAnsi(AAra.AraName, ToAnsi(AFileName));
}

void SortPair(double& a, double& b) {
    if (a > b)
        std::swap(a, b);
}

// Gives nullptr for an ID the cache list does not hold; callers must test for it.
TTeskAraCache* CacheOfID(TTeskAraCacheList& ACacheList, std::int32_t AID) {
    const int i = ACacheList.indexOfID(AID);
    return i < 0 ? nullptr : ACacheList.GetItems(i);
}

// Appends one record for a route stretch, or nothing and false when the route is not in the cache.
// The record keeps plain pointers to the cache entry's slope data and to AArea, so it must not
// outlive either.
bool AddNorimenRec(TTeskAraCacheList& ACacheList, std::vector<TOrv3DAreaNorimen_Rec>& AList, std::int32_t AID,
                   double ASta1, double ASta2, std::int32_t ALR, bool ARev, std::int32_t ASe,
                   const TOrv3DNorimenAreaBase* AArea) {
    TTeskAraCache* cache = CacheOfID(ACacheList, AID);
    if (!cache)
        return false;
    TOrv3DAreaNorimen_Rec r;
    r.AraID = AID;
    // The record's stations run upward whatever order the caller had; the direction of travel
    // survives only in Rev.
    SortPair(ASta1, ASta2);
    r.Sta1 = ASta1;
    r.Sta2 = ASta2;
    r.LR = ALR;
    r.Rev = ARev;
    r.se = ASe;
    r.NorimenList = static_cast<TOrvODNnorimenList*>(cache->GetNorimen3D());
    r.StructList = static_cast<TAoStructList*>(cache->GetNorimen3DStruct());
    r.AreaLine = AArea;
    AList.push_back(r);
    return true;
}

// Turns a span of reference lengths into a record with the matching stations. LenToAraSta fills
// the four range fields itself, and when it reports no match the list is left untouched.
bool AddIncludeRec(const TOrv3DLenInfo& AInfo, double ALen1, double ALen2, std::int32_t AID, std::int32_t ALR,
                   std::vector<TOrv3DAreaIncludeNorimen_Rec>& AList) {
    TOrv3DAreaIncludeNorimen_Rec r;
    if (!AInfo.LenToAraSta(ALen1, ALen2, r.Sta1, r.Sta2, r.Len1, r.Len2))
        return false;
    r.AraID = AID;
    r.LR = ALR;
    AList.push_back(r);
    return true;
}

// The first item on side ALR overlapping [ASta1, ASta2] (sorted).
bool FindStructSpan(const std::vector<TStructSlopeSpan>& AItems, std::int32_t ALR, double ASta1, double ASta2,
                    int& AItem) {
    // The overlap test below needs ordered ends, and the roads of an intersection may give theirs
    // in either order.
    SortPair(ASta1, ASta2);
    for (std::size_t i = 0; i < AItems.size(); ++i) {
        const TStructSlopeSpan& s = AItems[i];
        if (!s.HasArea || s.LR != ALR)
            continue;
        // Closed ranges, so touching counts as overlap: 10 to 20 against an item of 20 to 30
        // passes, since 10 <= 30 and 20 >= 20.
        if (ASta1 <= s.Sta2 && ASta2 >= s.Sta1) {
            AItem = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// The four helpers from here wrap a route or length record in a block of its own; a record written
// with one of the Write helpers has to be read with its Read partner.
void ReadAraBlock(TStream& S, TAraInfo_Rec& AAra) {
    ReadBlock(S, [&AAra](TStream& B) { AAra.LoadFromStream(B); });
}

void WriteAraBlock(TStream& S, const TAraInfo_Rec& AAra) {
    WriteBlock(S, [&AAra](TStream& B) { AAra.SaveToStream(B); });
}

void ReadLenBlock(TStream& S, TOrv3DLenInfo& AInfo) {
    ReadBlock(S, [&AInfo](TStream& B) { AInfo.LoadFromStream(B); });
}

void WriteLenBlock(TStream& S, const TOrv3DLenInfo& AInfo) {
    WriteBlock(S, [&AInfo](TStream& B) { AInfo.SaveToStream(B); });
}

} // namespace

// --- records ---

std::string TOrv3DAreaNorimen_Rec::TestOuputDebugTest() {
    return "," + SlopeCommaText({"ID", "Sta1", "Sta2", "LR", "Rev", "se"}) + ",";
}

// The columns must stay in the order of the heading made by TestOuputDebugTest. An se other than 0
// or 1, such as the -1 of a section with one route, prints as "-".
std::string TOrv3DAreaNorimen_Rec::TestOuputDebug() const {
    return "," +
           SlopeCommaText({std::to_string(AraID), SlopeFixedText(Sta1, 3), SlopeFixedText(Sta2, 3),
                           std::to_string(LR), Rev ? "降順" : "昇順",
                           se == 0   ? "流入"
                           : se == 1 ? "流出"
                                     : "-"}) +
           ",";
}

std::string TOrv3DAreaIncludeNorimen_Rec::TestOuputDebug() const {
    return "," +
           SlopeCommaText({std::to_string(AraID), SlopeFixedText(Sta1, 3), SlopeFixedText(Sta2, 3),
                           SlopeFixedText(Len1, 3), SlopeFixedText(Len2, 3), std::to_string(LR)}) +
           ",";
}

// --- kinds ---

std::unique_ptr<TOrv3DNorimenAreaBase> AreaClassOfType(std::int32_t ACode) {
    switch (ACode) {
    case nactAra:
        return std::make_unique<TOrv3DNorimenAreaAra>();
    case nactNoseNP:
        return std::make_unique<TOrv3DNorimenAreaNose>();
    case nactNoseTP:
        return std::make_unique<TOrv3DNorimenAreaNoseTP>();
    case nactRvin:
        return std::make_unique<TOrv3DNorimenAreaRvin>();
    default:
        // An unknown code gives no object rather than an exception, so the caller decides what
        // that means; Clone turns it into an EConvertError.
        return nullptr;
    }
}

TOrv3DNorimenAreaClassType AreaTypeOf(const TOrv3DNorimenAreaBase& AArea) {
    // Kinds numbered above nactRvin are reported as nactNone, so a new kind has to be considered
    // here as well as in AreaClassOfType.
    const TOrv3DNorimenAreaClassType t = AArea.ClassTypeID();
    return t <= nactRvin ? t : nactNone;
}

// --- base ---

std::string TOrv3DNorimenAreaBase::Comment() const {
    return FromAnsi(FComment.view());
}

void TOrv3DNorimenAreaBase::SetComment(const std::string& AText) {
    FComment = ToAnsi(AText);
}

// LoadBase calls this before reading. FAttr, FszSta1 and FszSta2 are not in the stream, so a
// loaded or copied section starts with them empty.
void TOrv3DNorimenAreaBase::Clear() {
    FRev = false;
    FAttr = 0;
    FComment = AnsiString();
    FszSta1.clear();
    FszSta2.clear();
}

// A deep copy of the same kind, made by creating an empty object from the kind code and filling it
// through AssignTo.
std::unique_ptr<TOrv3DNorimenAreaBase> TOrv3DNorimenAreaBase::Clone() const {
    std::unique_ptr<TOrv3DNorimenAreaBase> c = AreaClassOfType(ClassTypeID());
    if (!c)
        throw EConvertError("複製できない道路区間です");
    AssignTo(*c);
    return c;
}

void TOrv3DNorimenAreaBase::AssignTo(TOrv3DNorimenAreaBase& Dest) const {
    // The stream layout differs between kinds and carries no kind code, so reading one kind's
    // bytes into another would misplace the fields.
    if (Dest.ClassTypeID() != ClassTypeID())
        throw EConvertError("道路区間の種類が異なるため代入できません");
    TMemoryStream m;
    SaveToStream(m);
    // Writing leaves the position at the end, so it has to go back to the start before Dest can
    // read.
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

std::string TOrv3DNorimenAreaBase::AreaType() const {
    const std::string sub = AreaSubTypeName();
    // The brackets are added only around a real name; a kind without a sub type name gives an
    // empty text, not an empty pair of brackets.
    return sub.empty() ? std::string() : "［" + sub + "］";
}

std::string TOrv3DNorimenAreaBase::LRName() const {
    // A side has meaning only for a section along one line; other sections, and sides other than 0
    // and 1, show the dash.
    if (!IsAloneLine())
        return "－";
    const std::int32_t lr = LR();
    return lr == 0 ? "左側" : lr == 1 ? "右側" : "－";
}

std::string TOrv3DNorimenAreaBase::AraName() const {
    if (IsAloneLine())
        return Comment() + "[" + LRName() + "]";
    return Comment();
}

double TOrv3DNorimenAreaBase::StaAraToRefLine(double ASta, int ASe) const {
    // A section with a single length info uses it whatever ASe says. Otherwise ASe picks the info
    // of that end, so it must be a valid index there.
    const TOrv3DLenInfo& li = LICount() == 1 ? GetLenInfos(0) : GetLenInfos(ASe);
    return li.StaAraToRefLine(ASta);
}

std::string TOrv3DNorimenAreaBase::OutDebugString() const {
    std::string out;
    for (int se = 0; se < 2; ++se) {
        // An end may have no route; it is then listed with ID -1.
        const TAraInfo_Rec* ara = GetIOAraInfo(se);
        out += SlopeCommaText({se == 0 ? "始点" : "終点", "ID", std::to_string(ara ? ara->ID : -1), "LR",
                               std::to_string(GetIOLR(se)), "Sta", SlopeFloatText(GetIOSta(se))});
        out += "\n";
    }
    return out;
}

void TOrv3DNorimenAreaBase::SaveBase(TStream& AStream) const {
    // The base part sits in its own block, ahead of the fields of the derived kind. A new base
    // field belongs after the comment, with an end test in LoadBase like the one the comment has.
    WriteBlock(AStream, [this](TStream& S) {
        WriteBoolean(S, FRev);
        WriteString(S, FComment);
    });
}

void TOrv3DNorimenAreaBase::LoadBase(TStream& AStream) {
    Clear();
    ReadBlock(AStream, [this](TStream& S) {
        FRev = ReadBoolean(S);
        // A block that ends after the direction flag is accepted, and the comment then stays empty
        // from Clear.
        if (!IsStreamEnd(S))
            ReadString(S, FComment);
    });
}

// --- single route ---

double TOrv3DNorimenAreaAra::DispSta1() const {
    return std::min(FSta1, FSta2);
}

double TOrv3DNorimenAreaAra::DispSta2() const {
    return std::max(FSta1, FSta2);
}

void TOrv3DNorimenAreaAra::Clear() {
    TOrv3DNorimenAreaBase::Clear();
    FAra.Clear();
    FLR = -1;
    FSection = -1;
    FNoneRange.Clear();
    FLenInfo.Clear();
}

// The order here is the file format. LoadFromStream accepts a stream that stops after FSta2, after
// the ranges or after FSection, so a further field can only be added at the end.
void TOrv3DNorimenAreaAra::SaveToStream(TStream& AStream) const {
    SaveBase(AStream);
    WriteAraBlock(AStream, FAra);
    WriteValue(AStream, FLR);
    WriteValue(AStream, FSta1);
    WriteValue(AStream, FSta2);
    WriteBlock(AStream, [this](TStream& S) {
        // A count followed by two doubles for each range; the reader's size check relies on these
        // 16 bytes.
        WriteValue(S, static_cast<std::int32_t>(FNoneRange.Count()));
        for (int i = 0; i < FNoneRange.Count(); ++i) {
            WriteValue(S, FNoneRange.Items(i).ssta());
            WriteValue(S, FNoneRange.Items(i).esta());
        }
    });
    WriteValue(AStream, FSection);
    WriteLenBlock(AStream, FLenInfo);
}

void TOrv3DNorimenAreaAra::LoadFromStream(TStream& AStream) {
    LoadBase(AStream);
    ReadAraBlock(AStream, FAra);
    ReadValue(AStream, FLR);
    ReadValue(AStream, FSta1);
    ReadValue(AStream, FSta2);
    if (!IsStreamEnd(AStream))
        ReadBlock(AStream, [this](TStream& S) {
            std::int32_t n = 0;
            ReadValue(S, n);
            // Checks the count against the data really present before looping: with 40 bytes left,
            // at most 2 ranges are accepted. A damaged count thus fails at once instead of driving
            // a long run of reads.
            if (n < 0 || n > BytesLeft(S) / 16)
                throw EReadError("法面なし区間の数が不正です: " + std::to_string(n));
            for (std::int32_t i = 0; i < n; ++i) {
                double a = 0, b = 0;
                ReadValue(S, a);
                ReadValue(S, b);
                // A station that is no number has no place in the ordered
                // ranges (it would swap ends on every reading).
                if (!std::isfinite(a) || !std::isfinite(b))
                    throw EReadError("法面なし区間の測点が不正です");
                FNoneRange.Add(a, b);
            }
        });
    if (!IsStreamEnd(AStream))
        ReadValue(AStream, FSection);
    if (!IsStreamEnd(AStream))
        ReadLenBlock(AStream, FLenInfo);
}

std::int32_t TOrv3DNorimenAreaAra::AreaHash(std::int32_t ASeed) const {
    // Stations take no part, so moving the ends of a section keeps its hash, while another route,
    // side or section number changes the hashed data. Passing the previous result as the seed
    // chains several sections into one value.
    return HashRecord(nactAra, {FAra.ID, FLR, FSection}, ASeed);
}

bool TOrv3DNorimenAreaAra::StructRange(const std::string& AAraFileName,
                                       const std::vector<TStructSlopeSpan>& AItems, std::int32_t& ALR,
                                       double& ALen1, double& ALen2, int& AItem) const {
    if (!SameFile(FAra, AAraFileName))
        return false;
    for (std::size_t i = 0; i < AItems.size(); ++i) {
        const TStructSlopeSpan& s = AItems[i];
        if (!s.HasArea || s.LR != FLR)
            continue;
        if (FSta1 <= s.Sta2 && FSta2 >= s.Sta1) {
            // The lengths cover the whole item found, not just its overlap with this section, and
            // are not sorted here. When false is returned the output arguments are left as they
            // were.
            ALen1 = FLenInfo.StaAraToRefLine(s.Sta1);
            ALen2 = FLenInfo.StaAraToRefLine(s.Sta2);
            ALR = FLR;
            AItem = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool TOrv3DNorimenAreaAra::IncludesAra(std::int32_t AraID, std::int32_t ALR, double ASta) const {
    // A negative ALR accepts either side. Both ends are tested with the station tolerance, so a
    // point lying on a joint can belong to the two sections that meet there.
    return AraID == FAra.ID && (ALR < 0 || ALR == FLR) && StaLE(FSta1, ASta) && StaLE(ASta, FSta2);
}

bool TOrv3DNorimenAreaAra::IncludesAraName(const std::string& AFileName) const {
    return SameFile(FAra, AFileName);
}

void TOrv3DNorimenAreaAra::MakeAreaNorimenRec(TTeskAraCacheList& ACacheList,
                                              std::vector<TOrv3DAreaNorimen_Rec>& AList) const {
    // The se of -1 marks a section with one route. The result is ignored: a route missing from the
    // cache simply adds no record.
    AddNorimenRec(ACacheList, AList, FAra.ID, FSta1, FSta2, FLR, FRev, -1, this);
}

double TOrv3DNorimenAreaAra::ResetLenInfo(double ALen) {
    // Takes the reference length at which this section starts; the result serves as the start of
    // the section after it.
    return FLenInfo.SetLenInfo(ALen, FSta1, FSta2, FRev);
}

bool TOrv3DNorimenAreaAra::MakeIncludeNorimenRec(double ALen1, double ALen2,
                                                 std::vector<TOrv3DAreaIncludeNorimen_Rec>& AList) const {
    return AddIncludeRec(FLenInfo, ALen1, ALen2, FAra.ID, FLR, AList);
}

void TOrv3DNorimenAreaAra::UpdateLineAreaInfo(const TOrv3DNorimenAreaBase& AArea) {
    // A section of another kind is ignored. Only the stations are taken over, so FLenInfo still
    // describes the old ones until ResetLenInfo is called.
    if (const auto* a = dynamic_cast<const TOrv3DNorimenAreaAra*>(&AArea)) {
        FSta1 = a->FSta1;
        FSta2 = a->FSta2;
    }
}

void TOrv3DNorimenAreaAra::Stretches(std::vector<TRoadStretch>& AList) const {
    AList.push_back({FAra.ID, FLR, std::min(FSta1, FSta2), std::max(FSta1, FSta2)});
}

// Adds this section to the line being built, leaving out its slope-free ranges. AreaLine goes in
// and out: nullptr means that the next section must open a new line, so the sections have to be
// passed in travel order.
void TOrv3DNorimenAreaAra::MakeAreaLine(TAreaLineOwnList& AList, TOrv3DNorimenAreaLine*& AreaLine) const {
    const auto newLine = [&AList, &AreaLine] {
        // AList owns the lines and AreaLine only points at the last one. Each line is a separate
        // heap object, so the pointer stays good when the list grows.
        AList.push_back(std::make_unique<TOrv3DNorimenAreaLine>());
        AreaLine = AList.back().get();
    };
    if (FNoneRange.Count() == 0) {
        if (!AreaLine)
            newLine();
        AreaLine->AddArea(*this);
        return;
    }
    // With stations 0 to 100 and a slope-free range of 40 to 60, 0 to 40 and 60 to 100 remain.
    // Going forward, the first piece joins the current line, the second opens a new one, and
    // AreaLine stays there for the next section.
    TStaRange rest;
    rest.Add(FSta1, FSta2);
    for (int i = 0; i < FNoneRange.Count(); ++i)
        rest.Exclude(FNoneRange.Items(i).ssta(), FNoneRange.Items(i).esta());
    // An end station no longer inside what remains means that the section begins or ends without
    // slopes, so the line has to be broken there.
    bool startCut = rest.IndexOfRange(FSta1) < 0;
    bool endCut = rest.IndexOfRange(FSta2) < 0;
    // Travel in reverse enters at FSta2, so the two findings change places; from here on start and
    // end are meant in travel order.
    if (FRev)
        std::swap(startCut, endCut);
    if (startCut)
        AreaLine = nullptr;
    const int n = rest.Count();
    // If the slope-free ranges cover the whole section, n is 0: nothing is added, and since both
    // ends are cut AreaLine leaves as nullptr.
    for (int k = 0; k < n; ++k) {
        // In reverse the pieces are taken from the high stations down, so 60 to 100 comes before 0
        // to 40.
        const TStaRangeItem& r = rest.Items(FRev ? n - 1 - k : k);
        // A gap lies before every piece but the first, so each later one needs a line of its own.
        // The first continues the incoming line if there is one.
        if (!AreaLine || k > 0)
            newLine();
        const int at = AreaLine->AddArea(*this);
        // The entry at this index was just added from this section, so it is of the same kind and
        // the cast holds.
        auto& piece = static_cast<TOrv3DNorimenAreaAra&>(AreaLine->Items(at));
        piece.FSta1 = r.ssta();
        piece.FSta2 = r.esta();
    }
    if (endCut)
        AreaLine = nullptr;
}

// --- speed-change lane and its taper part ---

double TOrv3DNorimenAreaNose::DispSta1() const {
    // The range shown comes from FCSta1 and FCSta2, the stations that also drive the searches and
    // lengths of this kind, not from FSta1 and FSta2.
    return std::min(FCSta1, FCSta2);
}

double TOrv3DNorimenAreaNose::DispSta2() const {
    return std::max(FCSta1, FCSta2);
}

void TOrv3DNorimenAreaNose::Clear() {
    TOrv3DNorimenAreaBase::Clear();
    FAra[0].Clear();
    FAra[1].Clear();
    FLR = {-1, -1};
    FLenInfo.Clear();
}

void TOrv3DNorimenAreaNose::SaveToStream(TStream& AStream) const {
    SaveBase(AStream);
    WriteAraBlock(AStream, FAra[0]);
    WriteAraBlock(AStream, FAra[1]);
    WriteValue(AStream, FLR[0]);
    WriteValue(AStream, FLR[1]);
    WriteValue(AStream, FIOSta[0]);
    WriteValue(AStream, FIOSta[1]);
    WriteValue(AStream, FSe);
    WriteValue(AStream, FSta1);
    WriteValue(AStream, FSta2);
    WriteValue(AStream, FCSta1);
    WriteValue(AStream, FCSta2);
    WriteLenBlock(AStream, FLenInfo);
}

void TOrv3DNorimenAreaNose::LoadFromStream(TStream& AStream) {
    LoadBase(AStream);
    ReadAraBlock(AStream, FAra[0]);
    ReadAraBlock(AStream, FAra[1]);
    ReadValue(AStream, FLR[0]);
    ReadValue(AStream, FLR[1]);
    ReadValue(AStream, FIOSta[0]);
    ReadValue(AStream, FIOSta[1]);
    ReadValue(AStream, FSe);
    ReadValue(AStream, FSta1);
    ReadValue(AStream, FSta2);
    ReadValue(AStream, FCSta1);
    ReadValue(AStream, FCSta2);
    // Only the trailing length block may be absent; the fields before it are read unconditionally.
    if (!IsStreamEnd(AStream))
        ReadLenBlock(AStream, FLenInfo);
}

std::int32_t TOrv3DNorimenAreaNose::AreaHash(std::int32_t ASeed) const {
    // The kind is asked for at run time, so a derived kind sharing this code puts its own code
    // into the hash.
    const auto kind = static_cast<std::uint8_t>(ClassTypeID());
    const std::int32_t h = HashRecord(kind, {FAra[0].ID, FSe}, ASeed);
    // The second route is hashed with the first result as seed, so the order of the two routes
    // matters as well as their IDs.
    return HashRecord(kind, {FAra[1].ID, FSe}, h);
}

bool TOrv3DNorimenAreaNose::StructRange(const std::string& AAraFileName,
                                        const std::vector<TStructSlopeSpan>& AItems, std::int32_t& ALR,
                                        double& ALen1, double& ALen2, int& AItem) const {
    // Route 1, with its own side and the FCSta stations, stands for the section in this kind's
    // searches and records; route 0 is not looked at here.
    if (!SameFile(FAra[1], AAraFileName))
        return false;
    for (std::size_t i = 0; i < AItems.size(); ++i) {
        const TStructSlopeSpan& s = AItems[i];
        if (!s.HasArea || s.LR != FLR[1])
            continue;
        if (FCSta1 <= s.Sta2 && FCSta2 >= s.Sta1) {
            ALen1 = FLenInfo.StaAraToRefLine(s.Sta1);
            ALen2 = FLenInfo.StaAraToRefLine(s.Sta2);
            ALR = FLR[1];
            AItem = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool TOrv3DNorimenAreaNose::IncludesAra(std::int32_t AraID, std::int32_t ALR, double ASta) const {
    return AraID == FAra[1].ID && (ALR < 0 || ALR == FLR[1]) && StaLE(FCSta1, ASta) && StaLE(ASta, FCSta2);
}

bool TOrv3DNorimenAreaNose::IncludesAraName(const std::string& AFileName) const {
    return SameFile(FAra[1], AFileName);
}

void TOrv3DNorimenAreaNose::MakeAreaNorimenRec(TTeskAraCacheList& ACacheList,
                                               std::vector<TOrv3DAreaNorimen_Rec>& AList) const {
    AddNorimenRec(ACacheList, AList, FAra[1].ID, FCSta1, FCSta2, FLR[1], FRev, -1, this);
}

double TOrv3DNorimenAreaNose::ResetLenInfo(double ALen) {
    const double end = FLenInfo.SetLenInfo(ALen, FCSta1, FCSta2, FRev);
    // FTpRev is true when the stations run downward, and for nactNoseNP with FSe 1 the answer is
    // turned round. From 100 to 50 gives true, or false in that special case. It is set after
    // SetLenInfo, which works on the same object.
    bool tp = FCSta1 > FCSta2;
    if (ClassTypeID() == nactNoseNP && FSe == 1)
        tp = !tp;
    FLenInfo.FTpRev = tp;
    return end;
}

bool TOrv3DNorimenAreaNose::MakeIncludeNorimenRec(double ALen1, double ALen2,
                                                  std::vector<TOrv3DAreaIncludeNorimen_Rec>& AList) const {
    return AddIncludeRec(FLenInfo, ALen1, ALen2, FAra[1].ID, FLR[1], AList);
}

void TOrv3DNorimenAreaNose::UpdateLineAreaInfo(const TOrv3DNorimenAreaBase& AArea) {
    if (const auto* a = dynamic_cast<const TOrv3DNorimenAreaNose*>(&AArea)) {
        // Stations only: the routes, sides and FSe stay, and the lengths need a new ResetLenInfo
        // to follow the change.
        FIOSta = a->FIOSta;
        FSta1 = a->FSta1;
        FSta2 = a->FSta2;
        FCSta1 = a->FCSta1;
        FCSta2 = a->FCSta2;
    }
}

void TOrv3DNorimenAreaNose::Stretches(std::vector<TRoadStretch>& AList) const {
    AList.push_back({FAra[1].ID, FLR[1], std::min(FCSta1, FCSta2), std::max(FCSta1, FCSta2)});
}

// --- intersection ---

void TOrv3DNorimenAreaRvin::Clear() {
    TOrv3DNorimenAreaBase::Clear();
    FLenInfo[0].Clear();
    FLenInfo[1].Clear();
    FUniInfo.Clear();
    FRvinID = -1;
}

void TOrv3DNorimenAreaRvin::SaveToStream(TStream& AStream) const {
    SaveBase(AStream);
    WriteBlock(AStream, [this](TStream& S) { FIOLine.SaveToStream(S); });
    WriteLenBlock(AStream, FLenInfo[0]);
    WriteLenBlock(AStream, FLenInfo[1]);
    WriteLenBlock(AStream, FUniInfo);
    WriteValue(AStream, FRvinID);
}

void TOrv3DNorimenAreaRvin::LoadFromStream(TStream& AStream) {
    LoadBase(AStream);
    ReadBlock(AStream, [this](TStream& S) { FIOLine.LoadFromStream(S); });
    // The three length blocks are one group: if the stream goes on at all here, all three are
    // read, and the ID after them is optional by itself.
    if (!IsStreamEnd(AStream)) {
        ReadLenBlock(AStream, FLenInfo[0]);
        ReadLenBlock(AStream, FLenInfo[1]);
        ReadLenBlock(AStream, FUniInfo);
    }
    if (!IsStreamEnd(AStream))
        ReadValue(AStream, FRvinID);
}

std::int32_t TOrv3DNorimenAreaRvin::AreaHash(std::int32_t ASeed) const {
    std::int32_t h = ASeed;
    for (int se = 0; se < 2; ++se)
        h = HashRecord(nactRvin, {FIOLine.GetIOLine(se).FAra.ID, se}, h);
    return h;
}

bool TOrv3DNorimenAreaRvin::StructRange(const std::string& AAraFileName,
                                        const std::vector<TStructSlopeSpan>& AItems, std::int32_t& ALR,
                                        double& ALen1, double& ALen2, int& AItem) const {
    // Road 0 is tried first. Road 1 gets its turn when road 0 is another file or has no
    // overlapping item, which matters when both roads lie on the same route.
    for (int se = 0; se < 2; ++se) {
        const TRvinIOLineInfo& road = FIOLine.GetIOLine(se);
        if (!SameFile(road.FAra, AAraFileName))
            continue;
        int item = -1;
        if (!FindStructSpan(AItems, road.FLR, road.FSta1, road.FSta2, item))
            continue;
        ALen1 = FLenInfo[se].StaAraToRefLine(AItems[item].Sta1);
        ALen2 = FLenInfo[se].StaAraToRefLine(AItems[item].Sta2);
        ALR = road.FLR;
        AItem = item;
        return true;
    }
    return false;
}

bool TOrv3DNorimenAreaRvin::IncludesAra(std::int32_t AraID, std::int32_t ALR, double ASta) const {
    for (int se = 0; se < 2; ++se) {
        const TRvinIOLineInfo& road = FIOLine.GetIOLine(se);
        // The stations of a road may be stored in either order, so they are put in order before
        // the range test.
        const double lo = std::min(road.FSta1, road.FSta2), hi = std::max(road.FSta1, road.FSta2);
        if (AraID == road.FAra.ID && (ALR < 0 || ALR == road.FLR) && StaLE(lo, ASta) && StaLE(ASta, hi))
            return true;
    }
    return false;
}

bool TOrv3DNorimenAreaRvin::IncludesAraID(std::int32_t AraID) const {
    // Matches on the route alone, whatever the side or station, unlike IncludesAra.
    return AraID == FIOLine.GetIOLine(0).FAra.ID || AraID == FIOLine.GetIOLine(1).FAra.ID;
}

bool TOrv3DNorimenAreaRvin::IncludesAraName(const std::string& AFileName) const {
    return SameFile(FIOLine.GetIOLine(0).FAra, AFileName) || SameFile(FIOLine.GetIOLine(1).FAra, AFileName);
}

void TOrv3DNorimenAreaRvin::MakeAreaNorimenRec(TTeskAraCacheList& ACacheList,
                                               std::vector<TOrv3DAreaNorimen_Rec>& AList) const {
    for (int se = 0; se < 2; ++se) {
        const TRvinIOLineInfo& road = FIOLine.GetIOLine(se);
        // One record per road, told apart by se. Rev is passed as false whatever FRev is, and a
        // road missing from the cache does not keep the other from being added.
        AddNorimenRec(ACacheList, AList, road.FAra.ID, road.FSta1, road.FSta2, road.FLR, false, se, this);
    }
}

double TOrv3DNorimenAreaRvin::ResetLenInfo(double ALen) {
    for (int se = 0; se < 2; ++se) {
        const TRvinIOLineInfo& road = FIOLine.GetIOLine(se);
        // This pass gives each road its station range with a start length of 0; the real start is
        // filled in by the loop below.
        FLenInfo[se].SetLenInfoRvin(0, road.FSta1, road.FSta2, FRev, se);
    }
    const double uni = FIOLine.UniLen();
    double len = ALen;
    double firstLen = 0;
    for (int i = 0; i < 2; ++i) {
        // In reverse the second road is travelled first. With ALen 100, road spans 30 and 20 and a
        // join of 10, forward starts are 100 and 140; in reverse road 1 starts at 100 and road 0
        // at 130. The result is 160 both ways.
        TOrv3DLenInfo& li = FLenInfo[FRev ? 1 - i : i];
        li.FStLen = len;
        const double span = std::fabs(li.FSta2 - li.FSta1);
        len += span;
        if (i == 0) {
            firstLen = span;
            // The join lies between the roads, so it is counted once, after the first one
            // travelled.
            len += uni;
        }
    }
    // The join gets its own length info with stations from 0 to its length, starting where the
    // first road travelled ends: 130 in the forward example, 120 in reverse.
    FUniInfo.SetLenInfo(ALen + firstLen, 0, uni, FRev);
    return len;
}

bool TOrv3DNorimenAreaRvin::MakeIncludeNorimenRec(double ALen1, double ALen2,
                                                  std::vector<TOrv3DAreaIncludeNorimen_Rec>& AList) const {
    bool added = false;
    for (int i = 0; i < 2; ++i) {
        const TRvinIOLineInfo& road = FIOLine.GetIOLine(i);
        // The |= evaluates its right side even when added is already true, so both roads get their
        // records; a short-circuiting || would skip the second.
        added |= AddIncludeRec(FLenInfo[i], ALen1, ALen2, road.FAra.ID, road.FLR, AList);
    }
    TOrv3DAreaIncludeNorimen_Rec r;
    // The piece on the join belongs to no route, hence ID and side -1, and its stations count from
    // the start of the join. A piece of no length, as when the join itself has none, is dropped.
    if (FUniInfo.LenToAraSta(ALen1, ALen2, r.Sta1, r.Sta2, r.Len1, r.Len2) && r.Sta1 != r.Sta2) {
        r.AraID = -1;
        r.LR = -1;
        AList.push_back(r);
        added = true;
    }
    return added;
}

void TOrv3DNorimenAreaRvin::UpdateLineAreaInfo(const TOrv3DNorimenAreaBase& AArea) {
    // Takes over only the reference points of the other intersection; the length infos are not
    // recomputed here.
    if (const auto* a = dynamic_cast<const TOrv3DNorimenAreaRvin*>(&AArea))
        FIOLine.FRefPoint.Copy(a->FIOLine.FRefPoint);
}

void TOrv3DNorimenAreaRvin::Stretches(std::vector<TRoadStretch>& AList) const {
    // Gives one stretch per road with its stations in rising order. The join between them has no
    // route and so is not listed.
    for (int se = 0; se < 2; ++se) {
        const TRvinIOLineInfo& road = FIOLine.GetIOLine(se);
        AList.push_back(
            {road.FAra.ID, road.FLR, std::min(road.FSta1, road.FSta2), std::max(road.FSta1, road.FSta2)});
    }
}

} // namespace kel
