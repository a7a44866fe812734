/*
 * Holds road alignments in memory and moves them to and from streams and files. The smaller record
 * is a list of points with span values, read and written by free functions and owned by TKATData,
 * whose TZAHData variant adds the geometry; TARAData owns the larger alignment record, and MakeZAH
 * turns it into the smaller one. Rows lie in buffers released with std::free, so a record must
 * have one owner, and loads hand over the buffer instead of copying it. In TARAData the break rows
 * and FQmbBreakIndex must keep the same length. The rest converts between stored indices and
 * speeds or road classes.
 */
#include "engine/roaddata/AraData.h"

#include "core/base/AppPaths.h"
#include "core/base/DebugOutput.h"
#include "core/base/Precision.h"
#include "core/base/Registry.h"
#include "core/base/TextHelpers.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/mathul/Mathul.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kel {

using namespace roaddata;

namespace {

// The stored speed index points into this table. 25 and 35 stand at the end, so the table is not
// ascending, and kSpeedOrder lists the indices by rising speed for searches.
constexpr int kSpeeds[10] = {20, 30, 40, 50, 60, 80, 100, 120, 25, 35};
constexpr int kSpeedOrder[10] = {0, 8, 1, 9, 2, 3, 4, 5, 6, 7};
constexpr int kStdSpeeds[8] = {20, 30, 40, 50, 60, 80, 100, 120};
// A code is (type - 1) * 16 + (class - 1): type 3 class 2 gives 33, at index 7, where kRoadLabels
// has its label. Both tables must keep the same order.
constexpr int kRoadCodes[19] = {0, 1, 2, 3, 16, 17, 32, 33, 34, 35, 36, 48, 49, 50, 51, 224, 225, 226, 227};
constexpr const char* kRoadLabels[19] = {"1種1級",      "1種2級",      "1種3級",      "1種4級",     "2種1級",
                                         "2種2級",      "3種1級",      "3種2級",      "3種3級",     "3種4級",
                                         "3種5級",      "4種1級",      "4種2級",      "4種3級",     "4種4級",
                                         "ランプA規格", "ランプB規格", "ランプC規格", "ランプD規格"};

const char* KatExt(int Index) {
    return Index == 2 ? ".ZAH" : ".KAT";
}

} // namespace

// ---------------------------------------------------------------------------
// .KAT / .ZAH records

void TeskKAT_LoadFromStream(TStream& S, TTeskKAT& Rec) {
    uint8_t head[60];
    S.ReadBuffer(head, sizeof(head));
    TTeskKAT r{};
    // Takes 56 of the 60 header bytes; the last four are ignored here and written as zero by the
    // save.
    std::memcpy(&r, head, 56);
    const int32_t nn = r.nn;
    r.nn = 0;
    r.data = ReadRows<TTeskKAT_DATA>(S, nn);
    r.nn = nn;
    // The old rows are released after the new ones were read, so a read that throws leaves Rec
    // untouched. Rec.data must be null or a buffer that std::free accepts.
    std::free(Rec.data);
    Rec = r;
}

void TeskKAT_SaveToStream(TStream& S, const TTeskKAT& Rec) {
    uint8_t head[60] = {};
    TTeskKAT r = Rec;
    // A count without rows is written as 0, so the header does not announce rows that do not
    // follow.
    const int32_t nn = r.nn > 0 && r.data ? r.nn : 0;
    r.nn = nn;
    std::memcpy(head, &r, 56);
    S.WriteBuffer(head, sizeof(head));
    if (nn > 0)
        S.WriteBuffer(Rec.data, int64_t(nn) * sizeof(TTeskKAT_DATA));
}

// The rows come from the C heap and the record from new, so they are released differently. The
// caller's pointer is set to null, which makes a second call harmless.
void TeskKAT_Free(TTeskKAT*& Rec) noexcept {
    if (!Rec)
        return;
    std::free(Rec->data);
    delete Rec;
    Rec = nullptr;
}

// Rec keeps its old record when the file is missing or cannot be opened. Once the file is in
// memory the old record is released, so bad content leaves Rec null.
bool TeskKAT_ReadFile(int Index, const std::string& FileName, TTeskKAT*& Rec) {
    const std::string name = win::ChangeFileExt(FileName, KatExt(Index));
    if (!win::FileExists(name)) {
        DebugWrite("TeskKAT_ReadFile: ファイルがありません " + name);
        return false;
    }
    TMemoryStream ms;
    LoadWholeFile(name, ms); // an open error passes on
    TeskKAT_Free(Rec);
    auto* r = new TTeskKAT{};
    try {
        TeskKAT_LoadFromStream(ms, *r);
    } catch (...) {
        TeskKAT_Free(r);
        DebugWrite("TeskKAT_ReadFile: 読込失敗 " + name);
        return false;
    }
    Rec = r;
    return true;
}

// The image is built in memory first, so an error while building it does not touch the file.
bool TeskKAT_WriteFile(int Index, const std::string& FileName, const TTeskKAT& Rec) {
    TMemoryStream ms;
    try {
        TeskKAT_SaveToStream(ms, Rec);
    } catch (...) {
        return false;
    }
    return SaveImage(ms, win::ChangeFileExt(FileName, KatExt(Index)));
}

// ---------------------------------------------------------------------------
// TKATData / TZAHData

TKATData::~TKATData() {
    std::free(FData.data);
}

void TKATData::clear() {
    std::free(FData.data);
    std::memset(static_cast<void*>(&FData), 0, sizeof(FData));
}

void TKATData::SaveToStream(TStream& Stream) {
    TeskKAT_SaveToStream(Stream, FData);
}

// Cleared first: if the read throws, the data are empty and not the old ones.
void TKATData::LoadFromStream(TStream& Stream) {
    clear();
    TeskKAT_LoadFromStream(Stream, FData);
}

bool TKATData::LoadFromFile(const std::string& FileName) {
    TTeskKAT* r = nullptr;
    const bool ok = TeskKAT_ReadFile(FileIndex(), FileName, r);
    clear();
    if (r) {
        FData = *r;
        // The rows now belong to FData; without this line TeskKAT_Free would release them as well.
        r->data = nullptr;
        TeskKAT_Free(r);
    }
    return ok;
}

bool TKATData::SaveToFile(const std::string& aFileName) {
    return TeskKAT_WriteFile(FileIndex(), aFileName, FData);
}

void TKATData::SetCount(int32_t Value) {
    if (Value < 0)
        Value = 0;
    // ResizeRows needs the old count, so nn is changed after it.
    FData.data = ResizeRows(FData.data, FData.nn, Value);
    FData.nn = Value;
}

void TKATData::Assign(const TKATData& Source) {
    if (&Source == this)
        return;
    clear();
    TTeskKAT head = Source.FData;
    // The copied header still points to the source's rows. With pointer and count reset, SetCount
    // makes a new buffer instead of resizing the source's.
    head.data = nullptr;
    head.nn = 0;
    FData = head;
    SetCount(Source.FData.nn);
    if (FData.nn > 0 && Source.FData.data)
        std::memcpy(static_cast<void*>(FData.data), Source.FData.data,
                    size_t(FData.nn) * sizeof(TTeskKAT_DATA));
}

// Signed radius of the circle through a point and its two neighbours. The sign tells on which side
// of the line from the first to the second point the third one lies. The first and last point lack
// a neighbour and give 0, as do three points in a line.
double TZAHData::en3keisan(int idx) const {
    if (idx < 1 || idx + 1 >= FData.nn)
        return 0;
    const TTeskKAT_DATA& a = FData.data[idx - 1];
    const TTeskKAT_DATA& b = FData.data[idx];
    const TTeskKAT_DATA& c = FData.data[idx + 1];
    Double2 pts[3] = {{a.xx, a.yy}, {b.xx, b.yy}, {c.xx, c.yy}};
    Double2 centre = {0, 0};
    double radius = 0, unused = 0;
    nubKaikiCircled(2, 3, pts, centre, &radius, &unused);
    double dir = 0, dist = 0;
    nubDirectiond(2, a.xx, a.yy, b.xx, b.yy, &dir, &dist);
    double u = 0, v = 0;
    nubXY2Lcld(2, a.xx, a.yy, dir, c.xx, c.yy, &u, &v);
    if (v == 0)
        return 0;
    return std::fabs(radius) * (v > 0 ? 1.0 : -1.0);
}

// Fills d1 for the inner points; both end points get 0 in d1 and d2.
void TZAHData::en3keisan() {
    const int n = FData.nn;
    if (n <= 0)
        return;
    FData.data[0].d1 = 0;
    FData.data[0].d2 = 0;
    FData.data[n - 1].d1 = 0;
    FData.data[n - 1].d2 = 0;
    for (int i = 1; i + 1 < n; ++i)
        FData.data[i].d1 = en3keisan(i);
}

// Turns the direction of the line round. Coordinates, d1 and d2 belong to points and are mirrored
// over all n rows, while sr, para and er describe the span from a row to the next and are mirrored
// over the first n - 1 rows. With four points, points 0 and 3 and points 1 and 2 change places,
// but spans 0 and 2, and span 1 stays in the middle.
void TZAHData::reverse() {
    const int n = FData.nn;
    TTeskKAT_DATA* d = FData.data;
    if (n <= 0)
        return;
    for (int i = 0; i <= (n - 1) / 2; ++i) {
        const int j = n - 1 - i;
        if (i >= j)
            break;
        TTeskKAT_DATA a = d[i], b = d[j];
        d[i].xx = b.xx;
        d[i].yy = b.yy;
        d[i].d1 = b.d1;
        d[i].d2 = b.d2;
        d[j].xx = a.xx;
        d[j].yy = a.yy;
        d[j].d1 = a.d1;
        d[j].d2 = a.d2;
    }
    // The n >= 2 test matters for a single point, where (n - 2) / 2 rounds to 0 and j would be -1.
    for (int i = 0; i <= (n - 2) / 2 && n >= 2; ++i) {
        const int j = n - 2 - i;
        TTeskKAT_DATA a = d[i], b = d[j];
        // Start and end radius also change roles within a span. When i equals j these two lines
        // already do that for the middle span, so the block below is skipped.
        d[i].sr = b.er;
        d[j].er = a.sr;
        d[i].para = b.para;
        d[j].para = a.para;
        if (i != j) {
            d[i].er = b.sr;
            d[j].sr = a.er;
        }
    }
    // A curve to one side bends to the other when driven backwards: a span from 100 to 200 becomes
    // one from -200 to -100.
    for (int i = 0; i < n; ++i) {
        d[i].sr = -double(d[i].sr);
        d[i].er = -double(d[i].er);
    }
}

// Rebuilds the spans from d2 and drops the points that merely marked an arc. Three rows with d2 of
// 0, 300 and 0 become two, the first with sr and er of 300.
void TZAHData::SetEnMode() {
    FData.mode = 2;
    const int n = FData.nn;
    TTeskKAT_DATA* d = FData.data;
    for (int i = 0; i < n; ++i) {
        d[i].sr = 0;
        d[i].para = 0;
        d[i].er = 0;
    }
    int out = 0;
    for (int i = 0; i < n; ++i) {
        // Copied because the rows are compacted in place and d[out] may be this very row.
        const TTeskKAT_DATA row = d[i];
        d[out].curve = row.curve;
        d[out].xx = row.xx;
        d[out].yy = row.yy;
        d[out].sr = 0;
        d[out].para = 0;
        d[out].er = 0;
        // A dropped row does not advance out, so the next row overwrites it or SetCount cuts it
        // off.
        if (row.d2 != 0 && out > 0) {
            // The point lies on an arc: the span before it gets the arc's radius.
            d[out - 1].sr = row.d2;
            d[out - 1].er = row.d2;
        } else {
            // The first row has no span before it and stays a plain row.
            d[out].ll = row.ll;
            d[out].d1 = row.d1;
            d[out].d2 = row.d2;
            ++out;
        }
    }
    SetCount(out);
}

std::string TZAHData::DebugText() const {
    std::string s = "count=" + std::to_string(FData.nn) + "\n";
    char buf[256];
    for (int i = 0; i < FData.nn; ++i) {
        const TTeskKAT_DATA r = FData.data[i];
        // snprintf cuts a line that would not fit the buffer.
        std::snprintf(buf, sizeof buf,
                      "%d: curve=%d x=%.6f y=%.6f sr=%.6f para=%.6f er=%.6f d1=%.6f d2=%.6f\n", i,
                      int(r.curve), r.xx, r.yy, r.sr, r.para, r.er, r.d1, r.d2);
        s += buf;
    }
    return s;
}

// ---------------------------------------------------------------------------
// TARAData

TARAData::TARAData() {
    clear();
}

TARAData::~TARAData() {
    TTeskSYU_ClearData(FData);
}

// The two Init calls follow the release so that an empty alignment has its extension data set up
// as well.
void TARAData::clear() {
    FQmbBreakIndex.clear();
    TTeskSYU_ClearData(FData);
    InitAraV50(FData);
    InitAraV55(FData);
}

// Moves the record in by a plain memory copy, so its rows change owner and just the outer block is
// freed. Rec must therefore come from the C heap and not be used afterwards.
void TARAData::TakeOver(TTeskSYU*& Rec) {
    clear();
    if (!Rec)
        return;
    std::memcpy(static_cast<void*>(&FData), Rec, sizeof(TTeskSYU));
    std::free(Rec); // the empty shell
    Rec = nullptr;
    // Loaded breaks are not tied to a row; -1 makes CHeckQmbBreakSta pass over them.
    FQmbBreakIndex.assign(size_t(FData.bnn > 0 ? FData.bnn : 0), -1);
}

void TARAData::Assign(const TARAData& Source) {
    if (&Source == this)
        return;
    // Writing sets the version marks in the source (already set by its load
    // or clear) and gives it extension data when it has none.
    Assign(&const_cast<TARAData&>(Source).FData);
}

// Copies by writing to memory and reading back, which gives this object its own rows. A null
// source or a failed write empties the data.
void TARAData::Assign(TTeskSYU* Source) {
    if (!Source) {
        clear();
        return;
    }
    TMemoryStream ms;
    if (!TeskSYU_WriteStream(ms, *Source)) {
        clear();
        return;
    }
    // The write leaves the position at the end, so the read has to start from the beginning again.
    ms.SetPosition(0);
    LoadFromStream(ms);
}

// A failed read may hand TakeOver a null record, which clears the data.
bool TARAData::LoadFromFile(const std::string& FileName) {
    TTeskSYU* r = nullptr;
    const bool ok = TeskSYU_ReadFile(FileName, r);
    TakeOver(r);
    // Values 1 to 6 refer to an accompanying file next to the alignment; if it does not exist the
    // flag goes back to 0.
    const int32_t f = FData.inputflg;
    if (f >= 1 && f <= 6 && !win::FileExists(AraFileNameOf(f, FileName)))
        FData.inputflg = 0;
    return ok;
}

bool TARAData::SaveToFile(const std::string& FileName) {
    return TeskSYU_WriteFile(FileName, FData);
}

bool TARAData::LoadFromStream(TStream& Stream) {
    TTeskSYU* r = nullptr;
    const bool ok = TeskSYU_ReadStream(Stream, r, std::string());
    if (ok)
        TakeOver(r);
    else {
        TeskSYU_Free(r);
        clear();
    }
    return ok;
}

bool TARAData::SaveToStream(TStream& Stream) {
    return TeskSYU_WriteStream(Stream, FData);
}

// Writes both alignments to memory and compares the bytes. A file that cannot be read or an
// exception means that saving is needed.
bool TARAData::NeedSave(const std::string& FileName) {
    try {
        TARAData other;
        if (!other.LoadFromFile(FileName))
            return true;
        TMemoryStream a, b;
        if (!other.SaveToStream(a) || !SaveToStream(b))
            return true;
        return !SameMemoryStream(a, b);
    } catch (...) {
        return true;
    }
}

bool TARAData::IsEmpty() const {
    return FData.data == nullptr || FData.nn <= 0;
}

// Classifies a span by which of sr, para and er are zero; a radius of 0 means a straight end. With
// para set and both radii present the larger one decides: 100 to 50 gives cxRAr1, 50 to 100 gives
// cxrAR2. The caller must pass a valid index.
TARAData::TCurveX TARAData::GetCurveX(int idx) const {
    const TTeskSYU_DATA& r = FData.data[idx];
    const double sr = r.sr, para = r.para, er = r.er;
    if (para == 0)
        return sr != 0 ? cxR : cxLine;
    if (sr == 0)
        return cxAR;
    if (er == 0)
        return cxRA;
    return std::fabs(sr) > std::fabs(er) ? cxRAr1 : cxrAR2;
}

// Searches for the largest curvature and inverts it: radii of 100 and -50 give 0.01 and 0.02,
// hence 50. How nubRecipd treats 0 decides what straights contribute.
double TARAData::GetMinimumRadius() const {
    double m = 0;
    for (int i = 0; i < FData.nn; ++i) {
        m = std::max(m, std::fabs(nubRecipd(FData.data[i].sr)));
        m = std::max(m, std::fabs(nubRecipd(FData.data[i].er)));
    }
    return nubRecipd(m);
}

// First row at or behind the station, else the last row; -1 without rows. Stations 0, 20 and 40
// give index 2 for 25 and also for 50. The stations must rise.
int TARAData::FindStaToIndex(double aSta) const {
    for (int i = 0; i < FData.nn - 1; ++i)
        if (aSta <= FData.data[i].sta)
            return i;
    return FData.nn - 1;
}

// The rows lying within the range. With stations 0, 20 and 40, a range of 5 to 30 gives 1 and 1,
// while 22 to 30 contains no row and gives 2 and 1, so first can exceed last.
std::pair<int, int> TARAData::FindStaToIndex(std::pair<double, double> aSta) const {
    const int first = FindStaToIndex(aSta.first);
    int last = FData.nn - 1;
    while (last > 0 && FData.data[last].sta > aSta.second)
        --last;
    return {first, last};
}

// Returns the row index and not a truth value: 0 is a hit and -1 means none.
int TARAData::IsMainSta(double aSta) const {
    for (int i = 0; i < FData.nn; ++i)
        if (std::fabs(FData.data[i].sta - aSta) < 0.5 * DefaultTolerance())
            return i;
    return -1;
}

// Sets syubetu as well as returning the text. Type 3 class 2 gives code 33, so syubetu becomes 7;
// a type or class out of range is taken as 1.
std::string TARAData::Kikaku(int Value1, int Value2) {
    FData.syubetu = 0;
    int type = Value1, cls = Value2;
    if (type < 1 || type > 4)
        type = 1;
    // Highest class of each type, with an unused entry for type 0.
    static constexpr int kClasses[5] = {0, 4, 2, 5, 4};
    if (cls < 1 || cls > kClasses[type])
        cls = 1;
    const int code = (type - 1) * 16 + (cls - 1);
    for (int i = 0; i < 19; ++i)
        if (kRoadCodes[i] == code) {
            FData.syubetu = i;
            break;
        }
    return "第" + std::to_string(type) + "種第" + std::to_string(cls) + "級";
}

bool TARAData::MakeZAH(TZAHData& ZAHDATA) const {
    ZAHDATA.clear();
    if (IsEmpty())
        return false;
    // A reference to the target's own record, so z.data in the loop is the buffer that SetCount
    // has made by then.
    TTeskKAT& z = ZAHDATA.Memory();
    z.curve = FData.curve;
    z.mode = 2;
    ZAHDATA.SetCount(FData.nn);
    for (int i = 0; i < FData.nn; ++i) {
        const TTeskSYU_DATA& s = FData.data[i];
        TTeskKAT_DATA& d = z.data[i];
        d.curve = 0;
        d.xx = s.x1;
        d.yy = s.y1;
        d.sr = s.sr;
        d.para = s.para;
        d.er = s.er;
        d.ll = s.len;
        d.d1 = 0;
        d.d2 = 0;
    }
    return true;
}

void TARAData::Setnn(int32_t Value) {
    if (Value < 0)
        Value = 0;
    FData.data = ResizeRows(FData.data, FData.nn, Value);
    FData.nn = Value;
}

void TARAData::Setbnn(int32_t Value) {
    if (Value < 0)
        Value = 0;
    FData.break_ = ResizeRows(FData.break_, FData.bnn, Value);
    FData.bnn = Value;
    // Kept as long as the break rows; new entries have no row until AddQmbBreak sets one.
    FQmbBreakIndex.resize(size_t(Value), -1);
}

void TARAData::AddQmbBreak(double bsta1, double bsta2, int index) {
    Setbnn(FData.bnn + 1);
    // Taken after Setbnn, because resizing may move the rows.
    TTeskSYU_BREAK& b = FData.break_[FData.bnn - 1];
    const std::string name = std::to_string(FData.bnn);
    std::memset(b.name, 0, sizeof(b.name));
    std::memcpy(b.name, name.data(), std::min<size_t>(name.size(), sizeof(b.name) - 1));
    b.bsta1 = bsta1;
    b.bsta2 = bsta2;
    FQmbBreakIndex[size_t(FData.bnn - 1)] = index;
}

// Compares the station expected from the summed lengths with the stored one and records a
// difference above 0.001 as a break. With start 0, a first length of 100 and row 1 at 150, it adds
// a break from 100 to 150.
void TARAData::MakeQmbBreakSta() {
    if (FData.nn < 2)
        return;
    double running = FData.ssta;
    for (int i = 0; i <= FData.nn - 2; ++i) {
        const double sta = FData.data[i].sta;
        if (std::fabs(running - sta) > 0.001) {
            AddQmbBreak(running, sta, i);
            const double diff = sta - running;
            // The rows behind the jump move back by its size, so the next comparison finds new
            // jumps and not this one again.
            for (int k = i + 1; k <= FData.nn - 2; ++k)
                FData.data[k].sta = FData.data[k].sta - diff;
        }
        running += FData.data[i].len;
    }
}

// Brings the breaks up to date after row stations have changed. If a break's row moves from 100 to
// 110, its bsta1 becomes 110 and the later breaks get 10 added to bsta2. Breaks without a valid
// row are skipped.
void TARAData::CHeckQmbBreakSta() {
    for (int b = 0; b < FData.bnn; ++b) {
        const int k = size_t(b) < FQmbBreakIndex.size() ? FQmbBreakIndex[size_t(b)] : -1;
        if (k < 0 || k >= FData.nn)
            continue;
        // Must be computed before bsta1 is overwritten in the next line.
        const double delta = FData.data[k].sta - FData.break_[b].bsta1;
        FData.break_[b].bsta1 = FData.data[k].sta;
        for (int c = b + 1; c < FData.bnn; ++c)
            FData.break_[c].bsta2 = FData.break_[c].bsta2 + delta;
    }
}

// Not const, because an invalid index is repaired in the record: it becomes 6, which is 100.
int32_t TARAData::kmh_Value() {
    if (FData.kmh < 0 || FData.kmh > 9)
        FData.kmh = 6;
    return kSpeeds[FData.kmh];
}

// Rounds up to the next speed in the table: 22 gives index 8 for 25, and 45 gives index 3 for 50.
// Below 20 and above 120 the end values are used, so the search finds an entry.
void TARAData::Setkmh_Value(int32_t V) {
    if (V < 20) {
        FData.kmh = 0;
        return;
    }
    if (V > 120) {
        FData.kmh = 7;
        return;
    }
    for (int idx : kSpeedOrder)
        if (kSpeeds[idx] >= V) {
            FData.kmh = idx;
            return;
        }
}

// A length above 1000000 is treated as not set and gives 0.
double TARAData::Len() const {
    const double l = FData.esta - FData.ssta;
    return l > 1000000 ? 0 : l;
}

std::string TARAData::Text() const {
    return TrimCtl(FieldText(FData.comment, sizeof(FData.comment)));
}

void TARAData::SetText(const std::string& Value) {
    std::memset(FData.comment, 0, sizeof(FData.comment));
    StrPLCopyAnsi(FData.comment, sizeof(FData.comment), Value, 78);
}

int SpeedOfIndex(int Index) {
    if (Index < 0)
        return 20;
    if (Index > 9)
        return 120;
    return kSpeeds[Index];
}

// Maps a stored index to the table without 25 and 35, rounding up: index 8 (25) becomes 1 (30) and
// index 9 (35) becomes 2 (40).
int StdKmhIndex(int Index) {
    const int v = SpeedOfIndex(Index);
    for (int i = 0; i < 8; ++i)
        if (kStdSpeeds[i] >= v)
            return i;
    return 7;
}

// Clamped to the table, so an index out of range gives the code of the first or last class.
int RoadClassCode(int Index) {
    return kRoadCodes[std::clamp(Index, 0, 18)];
}
std::string RoadClassLabel(int Index) {
    return kRoadLabels[std::clamp(Index, 0, 18)];
}

// The registry key contains the program's file name, so programs with different names keep
// separate defaults. The numbers are passed on as stored, without a range check here.
void ReadNewAlignmentDefaults(TNewAlignmentDefaults& Defaults) {
    const std::string key = "Software\\Kel\\" + win::ExtractFileName(dwaGetAppFileName(false, std::string()));
    TRegistryIniFile ini(key);
    Defaults.RClass = ini.ReadInteger(kNewAlignmentSection, "cbxRClass", 8);
    Defaults.RType = ini.ReadInteger(kNewAlignmentSection, "cbxRType", 0);
    Defaults.Kmh = ini.ReadInteger(kNewAlignmentSection, "cbxKmh", 4);
    Defaults.AxisType = ini.ReadInteger(kNewAlignmentSection, "cbxAxisType", 4);
    Defaults.AxisNo = ini.ReadInteger(kNewAlignmentSection, "cbxAxisno", 8);
}

} // namespace kel
