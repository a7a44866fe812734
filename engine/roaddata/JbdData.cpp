/*
 * Holds road profiles as lists of points, each a station (sta) with a height (jh), and reads,
 * writes, queries and edits them. A TJBDData is a main profile that also owns a bearing-stratum
 * profile and a list of soil profiles, and it streams the three in that order. File saving,
 * loading and change detection all go through the stream methods, so the byte layout in SaveItem
 * and LoadItem must stay in step. Several queries, such as InRange, BinarySearch and mjwKeisan,
 * rely on points standing in ascending station order, which the editing methods do not enforce.
 */
#include "engine/roaddata/JbdData.h"

#include "core/base/Precision.h"
#include "core/base/StreamCopy.h"
#include "core/base/TextHelpers.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace kel {

using namespace roaddata;

// --- TCreateTinParam

void TCreateTinParam::Clear() {
    DovFileName.clear();
    DovComment.clear();
    DistL = DistR = 15.0;
}

// Builds the name from the file's base name and the data name: "C:\a\road.ajb" with data name
// "Main" gives "road-Main". The comment starts out as the same text.
void TCreateTinParam::InitParam(const std::string& ASrcFileName, const std::string& ADataName) {
    std::string base = win::ExtractFileName(ASrcFileName);
    const std::string ext = win::ExtractFileExt(base);
    base.resize(base.size() - ext.size());
    DovFileName = base + "-" + ToValidFileName(ADataName);
    DovComment = DovFileName;
}

void TCreateTinParam::SaveToStream(TStream& S) const {
    WriteUString(S, DovFileName);
    WriteUString(S, DovComment);
    WriteValue(S, DistL);
    WriteValue(S, DistR);
}

void TCreateTinParam::LoadFromStream(TStream& S) {
    // Reading goes into a temporary, so an exception halfway leaves the present parameters
    // unchanged.
    TCreateTinParam p;
    ReadUString(S, p.DovFileName);
    ReadUString(S, p.DovComment);
    ReadValue(S, p.DistL);
    ReadValue(S, p.DistR);
    *this = std::move(p);
}

// --- TJBDItem

TJBDItem::TJBDItem() {
    Clear();
}

void TJBDItem::Clear() {
    Data.clear();
    PreDovFile.clear();
    FPreSkipZero = true;
    PreOffset = 0;
    FPreCalcModes = TJO_CalcModes(7);
    PreIsGetPitch = true;
    DataName.clear();
    CreateTinParam.Clear();
}

// The skip-zero choice is held twice, as a flag and as a bit in the mode set. This setter and
// SetPreCalcModes each update both copies, so change them through these two.
void TJBDItem::SetPreSkipZero(bool v) {
    FPreSkipZero = v;
    if (v)
        FPreCalcModes.Include(jocmSkipZero);
    else
        FPreCalcModes.Exclude(jocmSkipZero);
}

void TJBDItem::SetPreCalcModes(TJO_CalcModes v) {
    FPreCalcModes = v;
    FPreSkipZero = v.Has(jocmSkipZero);
}

void TJBDItem::SaveItem(TStream& S) {
    // Rounds the live points, not a copy, which is why saving is not const. NeedSave serializes
    // too, so merely asking it can alter heights in memory.
    for (auto& p : Data)
        p.jh = RoundHalfAway(p.jh, 5);
    S.WriteBuffer(SystemName, 16);
    WriteValue(S, int32_t(Data.size()));
    // Four reserved bytes, which LoadItem skips with ReadReserved.
    WriteValue(S, int32_t(0));
    if (!Data.empty())
        S.WriteBuffer(Data.data(), int64_t(Data.size()) * sizeof(TTeskJBD_DATA));
    // LoadItem takes the end of the stream to mean that the remaining fields are absent. New
    // fields therefore belong at the end; inserting one earlier would shift everything after it.
    WriteValue(S, Diagram_HorzZoom);
    WriteValue(S, Diagram_orgX);
    WriteString(S, PreDovFile);
    WriteBoolean(S, FPreSkipZero);
    WriteValue(S, PreOffset);
    WriteValue(S, FPreCalcModes.Bits);
    WriteString(S, DataName);
    WriteBlock(S, [&](TStream& T) {
        WriteBlock(T, [&](TStream& P) { CreateTinParam.SaveToStream(P); });
        WriteBoolean(T, PreIsGetPitch);
    });
}

void TJBDItem::LoadItem(TStream& S) {
    Clear();
    S.ReadBuffer(SystemName, 16);
    int32_t n = 0;
    ReadValue(S, n);
    ReadReserved(S, 4);
    // The count is checked against the bytes left before the resize, so a corrupt count cannot
    // cause a huge allocation. The product is 64-bit because a large n times 56 overflows 32 bits.
    // The 56 must equal the record size that SaveItem writes through sizeof.
    if (n < 0 || int64_t(n) * 56 > BytesLeft(S))
        throw EReadError("ストリームの読み込みエラー");
    Data.resize(size_t(n));
    if (n > 0)
        S.ReadBuffer(Data.data(), int64_t(n) * 56);
    if (IsStreamEnd(S)) {
        Diagram_HorzZoom = Diagram_orgX = 0;
    } else {
        // A short read of these two values is swallowed, and loading goes on with the fields
        // below.
        try {
            ReadValue(S, Diagram_HorzZoom);
            ReadValue(S, Diagram_orgX);
        } catch (const EReadError&) {
        }
    }
    if (!IsStreamEnd(S))
        ReadString(S, PreDovFile);
    if (!IsStreamEnd(S))
        FPreSkipZero = ReadBoolean(S);
    if (!IsStreamEnd(S))
        ReadValue(S, PreOffset);
    // Without stored modes the set is rebuilt: the two shape modes, plus skip-zero if the flag
    // read above is on.
    if (IsStreamEnd(S)) {
        FPreCalcModes = TJO_CalcModes(0);
        FPreCalcModes.Include(jocmShapeVect).Include(jocmShapeTIN);
        if (FPreSkipZero)
            FPreCalcModes.Include(jocmSkipZero);
    } else {
        ReadValue(S, FPreCalcModes.Bits);
    }
    if (!IsStreamEnd(S))
        ReadString(S, DataName);
    // The drawing of the last calculation is known only through the project:
    // a listed drawing takes the project's name, one the project does not
    // list (or no project library) is forgotten.
    if (!PreDovFile.empty()) {
        const TDataFileCtl* ctl = ProjectEntryOf(PreDovFile);
        PreDovFile = ctl && ctl->lpName ? Utf16ToUtf8(ctl->lpName) : std::string();
    }
    if (!IsStreamEnd(S)) {
        ReadBlock(S, [&](TStream& T) {
            if (!IsStreamEnd(T))
                ReadBlock(T, [&](TStream& P) { CreateTinParam.LoadFromStream(P); });
            if (!IsStreamEnd(T))
                PreIsGetPitch = ReadBoolean(T);
        });
    }
}

void TJBDItem::SaveToStream(TStream& Stream) {
    SaveItem(Stream);
}
void TJBDItem::LoadFromStream(TStream& Stream) {
    LoadItem(Stream);
}

void TJBDItem::AssignTo(TJBDItem& Dest) {
    CopyThroughStream(*this, Dest);
}

// Needs at least two points; with fewer, Dest is left as it was.
void TJBDItem::AssignTo(TJsfBlock& Dest) const {
    if (Count() <= 1)
        return;
    Dest.SetDataCount(Count());
    for (int i = 0; i < Count(); ++i) {
        TTeskJSF_DATA& p = *Dest.GetData2(i);
        p.sta = Data[size_t(i)].sta;
        p.hyoko = Data[size_t(i)].jh;
        p.vcl = p.vcr = p.slope = p.InpFlg = 0;
    }
}

bool TJBDItem::LoadFromFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
    // The extension is replaced whatever the caller passed, so "plan.txt" reads "plan.AJB".
    const std::string name = win::ChangeFileExt(FileName, ".AJB");
    if (!win::FileExists(name))
        return false;
    try {
        TMemoryStream ms;
        LoadWholeFile(name, ms);
        LoadFromStream(ms);
        return true;
    } catch (...) {
        // A load that fails partway ends in ResetAll, whereas the early returns above leave the
        // present data alone.
        ResetAll();
        return false;
    }
}

bool TJBDItem::SaveToFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
    const std::string name = win::ChangeFileExt(FileName, ".AJB");
    // Serializing to memory first means that an exception there leaves the file on disk as it was.
    TMemoryStream ms;
    try {
        SaveToStream(ms);
    } catch (...) {
        return false;
    }
    // No points means no file: an existing one is deleted, and the result is true whatever the
    // deletion reports.
    if (Count() <= 0) {
        win::DeleteFile(name);
        return true;
    }
    return SaveImage(ms, name);
}

// Compares the file's bytes with what a save would write now. An empty name, a missing file or an
// error all answer true, so doubt leads to saving.
bool TJBDItem::NeedSave(const std::string& FileName) {
    if (FileName.empty())
        return true;
    const std::string name = win::ChangeFileExt(FileName, ".AJB");
    if (!win::FileExists(name))
        return true;
    try {
        TMemoryStream file, now;
        file.LoadFromFile(name);
        SaveToStream(now);
        return !SameMemoryStream(file, now);
    } catch (...) {
        return true;
    }
}

void TJBDItem::SetCount(int32_t Value) {
    if (Value < 0)
        Value = 0;
    // Points added by growing are zero-initialized.
    Data.resize(size_t(Value), TTeskJBD_DATA{});
}

void TJBDItem::Delete(int idx) {
    if (idx < 0 || idx >= Count())
        return;
    Data.erase(Data.begin() + idx);
}

bool TJBDItem::InRange(double Sta) const {
    return Count() >= 1 && Data.front().sta <= Sta && Sta <= Data.back().sta;
}

// With no points this gives DBL_MAX, and MaxH gives -DBL_MAX, so check Count() before using
// either.
double TJBDItem::MinH() const {
    double m = DBL_MAX;
    for (const auto& p : Data)
        m = std::min(m, double(p.jh));
    return m;
}

double TJBDItem::MaxH() const {
    double m = -DBL_MAX;
    for (const auto& p : Data)
        m = std::max(m, double(p.jh));
    return m;
}

// Scans all points instead of taking the two ends, so it also works on unsorted data. An empty
// list gives lo greater than hi.
std::pair<double, double> TJBDItem::MinMaxSta() const {
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (const auto& p : Data) {
        lo = std::min(lo, double(p.sta));
        hi = std::max(hi, double(p.sta));
    }
    return {lo, hi};
}

// Needs ascending stations and compares exactly. A miss returns the complement of the insertion
// index: in 0, 10, 20 a search for 15 ends with lo = 2 and returns ~2 = -3, and ~(-3) gives 2
// back. Among equal stations it may return either one.
int TJBDItem::BinarySearch(double ASta) const {
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const double s = Data[size_t(mid)].sta;
        if (s == ASta)
            return mid;
        if (s < ASta)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return ~lo;
}

int TJBDItem::Indexof(double aSta, double Epsilon) const {
    // An Epsilon of practically zero means the default tolerance of 1e-6.
    const double tol = std::fabs(Epsilon) <= 1e-12 ? 1e-6 : Epsilon;
    for (int i = 0; i < Count(); ++i)
        if (std::fabs(Data[size_t(i)].sta - aSta) <= tol)
            return i;
    return -1;
}

// Beyond the ends the nearest end height is held. Where two points share a station, as at a
// vertical step, the first one's height is returned; CalcHEx yields a height for each covering
// segment instead.
double TJBDItem::mjwKeisan(double sta) const {
    const int n = Count();
    if (n == 0)
        return 0;
    if (sta < Data.front().sta)
        return Data.front().jh;
    if (sta > Data.back().sta)
        return Data.back().jh;
    for (int i = 0; i + 1 < n; ++i) {
        const TTeskJBD_DATA a = Data[size_t(i)], b = Data[size_t(i) + 1];
        if (sta == a.sta)
            return a.jh;
        if (sta == b.sta)
            return b.jh;
        // Strict comparisons ensure that the two stations differ before interpolating.
        if (a.sta < sta && sta < b.sta)
            return nubHDaiked(a.sta, a.jh, b.sta, b.jh, sta);
    }
    return 0;
}

// Collects one height per segment covering sta, highest first. Segments may run in either
// direction, so a profile that folds back gives several heights. An inner point belongs to two
// segments and so adds two entries. A lone point gives its height for any station.
std::vector<double> TJBDItem::CalcHEx(double sta) const {
    std::vector<double> h;
    const int n = Count();
    if (n == 1)
        h.push_back(double(Data[0].jh));
    for (int i = 0; i + 1 < n; ++i) {
        const TTeskJBD_DATA a = Data[size_t(i)], b = Data[size_t(i) + 1];
        const double s1 = a.sta, s2 = b.sta;
        if (std::min(s1, s2) <= sta && sta <= std::max(s1, s2))
            h.push_back(nubHDaiked(a.sta, a.jh, b.sta, b.jh, sta));
    }
    // The result is never empty: DBL_MAX stands for "no height here", which lets CalcH take
    // front() without a check.
    if (h.empty())
        return {DBL_MAX};
    std::sort(h.begin(), h.end());
    std::reverse(h.begin(), h.end());
    return h;
}

// Returns the highest height at the station. With continuation set, a station outside the profile
// is first moved to the nearer end; otherwise DBL_MAX can come back and callers must test for it.
double TJBDItem::CalcH(double sta, bool continuation) const {
    if (continuation && Count() > 0 && (sta < Data.front().sta || sta > Data.back().sta))
        sta = sta < Data.front().sta ? double(Data.front().sta) : double(Data.back().sta);
    return CalcHEx(sta).front();
}

void TJBDItem::ClipData(double Ssta, double eSta) {
    if (Data.empty())
        return;
    // Keeps the last point before the start, because the new end is interpolated from it. Clipping
    // 0, 10, 20, 30 to 12..25 drops 0, then moves 10 to 12 and 30 to 25, leaving 12, 20, 25. At
    // least two points survive if there were two, and the range is never extended.
    while (Count() > 2 && Ssta > Data[1].sta)
        Data.erase(Data.begin());
    while (Count() > 2 && eSta < Data[Data.size() - 2].sta)
        Data.pop_back();
    if (Ssta > Data.front().sta) {
        // The height must be computed before the end point moves, since mjwKeisan reads that same
        // point.
        const double h = mjwKeisan(Ssta);
        Data.front().jh = h;
        Data.front().sta = Ssta;
    }
    if (eSta < Data.back().sta) {
        const double h = mjwKeisan(eSta);
        Data.back().jh = h;
        Data.back().sta = eSta;
    }
}

void TJBDItem::ReverseSta(double ssta, double esta) {
    std::reverse(Data.begin(), Data.end());
    const double m = (ssta + esta) / 2;
    // Mirrors each station about the midpoint: with 0 and 100, station 30 becomes 70. Reversing
    // the list as well keeps ascending data ascending.
    for (auto& p : Data)
        p.sta = m + (m - p.sta);
}

void TJBDItem::ShiftSta(double OldSta, double NewSta) {
    for (auto& p : Data)
        p.sta = p.sta + (NewSta - OldSta);
}

void TJBDItem::Round(const TOrvPrec* ApsPrec) {
    const TOrvPrec& prec = ApsPrec ? *ApsPrec : static_cast<const TOrvPrec&>(GetInternalPrec());
    for (auto& p : Data) {
        p.sta = prec.PrecSta().Round(p.sta);
        p.jh = prec.PrecPara().Round(p.jh);
    }
}

TMakePolyline TJBDItem::MakePolyline() const {
    TMakePolyline pts;
    // Heights beyond five million either way are left out, which includes the DBL_MAX that CalcH
    // uses for no height.
    for (const TTeskJBD_DATA& d : Data)
        if (d.jh >= -5000000.0 && d.jh <= 5000000.0)
            pts.AddPoint(d.sta, d.jh, 0);
    return pts;
}

bool TJBDItem::Simply(double AEPS) {
    TMakePolyline pts;
    for (const TTeskJBD_DATA& d : Data)
        pts.AddPoint(d.sta, d.jh, 0);
    pts.Simply(AEPS);
    const int k = pts.Count();
    // Points are written back only if the count changed. The result is true either way, so it does
    // not tell whether anything was removed.
    if (k != Count()) {
        for (int i = 0; i < k; ++i) {
            Data[size_t(i)].sta = pts[i].dX;
            Data[size_t(i)].jh = pts[i].dY;
        }
        SetCount(k);
    }
    return true;
}

// Compacts the list in place by dropping inner points that add nothing to the shape; the first and
// last points stay. P is the last point kept, Q the candidate and R the one after it. For (0,0),
// (10,1), (20,2) the middle point lies on the line and goes. Returns true only if something was
// dropped.
bool TJBDItem::OptimizationData() {
    const int n = Count();
    if (n < 2)
        return false;
    int w = 1;
    for (int r = 1; r <= n - 2; ++r) {
        const TTeskJBD_DATA P = Data[size_t(w - 1)], Q = Data[size_t(r)], R = Data[size_t(r) + 1];
        bool drop = false;
        if (P.sta == Q.sta && Q.sta == R.sta &&
            ((P.jh < Q.jh && Q.jh < R.jh) || (P.jh > Q.jh && Q.jh > R.jh))) {
            // Q lies strictly between its neighbours on a vertical run. A peak or dip on the same
            // station does not match.
            drop = true;
        } else if (Q.sta == P.sta && Q.jh == P.jh) {
            // A repeat of P is dropped here, before the direction from P to Q is computed, as two
            // equal points have none.
            drop = true;
        } else {
            double dir = 0, dist = 0, u = 0, v = 0;
            nubDirectiond(0, P.sta, P.jh, Q.sta, Q.jh, &dir, &dist);
            nubXY2Lcld(0, Q.sta, Q.jh, dir, R.sta, R.jh, &u, &v);
            // R must lie ahead of Q and within 1e-5 of the line from P through Q. The u test keeps
            // a point where the line doubles back.
            drop = u >= 0 && std::fabs(v) < 1e-5;
        }
        if (!drop) {
            // w never passes r, so writing here does not overwrite a point still to be read.
            Data[size_t(w)] = Q;
            ++w;
        }
    }
    // All n - 2 inner points kept brings w to n - 1, so nothing has changed.
    if (w + 1 == n)
        return false;
    Data[size_t(w)] = Data[size_t(n) - 1];
    Data.resize(size_t(w) + 1);
    return true;
}

bool TJBDItem::DeleteDATAX(double minH, double maxH) {
    const int n = Count();
    if (n < 3)
        return false;
    if (minH == 0 && maxH == 0) {
        // The ends are copied before the removal because they may be zero-height points
        // themselves. They refill the list to two points: heights 0, 5, 0 leave the 5 and the old
        // last point, while all zeros leave two points at the old first and last stations.
        const TTeskJBD_DATA first = Data.front(), last = Data.back();
        Data.erase(std::remove_if(Data.begin(), Data.end(), [](const TTeskJBD_DATA& p) { return p.jh == 0; }),
                   Data.end());
        if (Data.size() == 1) {
            Data.push_back(last);
        } else if (Data.empty()) {
            TTeskJBD_DATA moved = last;
            moved.sta = first.sta;
            Data.push_back(moved);
            Data.push_back(last);
        }
    }
    return Count() != n;
}

// --- TJBDSoilList

int TJBDSoilList::Add() {
    // The list owns its items on the heap, so references from Items survive Add and Exchange but
    // not deletion of that item.
    FItems.push_back(std::make_unique<TJBDItem>());
    return Count() - 1;
}

void TJBDSoilList::Delete(int Idx) {
    if (Idx < 0 || Idx >= Count())
        throw ERangeError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    FItems.erase(FItems.begin() + Idx);
}

// Finds the item by address, not by content, and throws if it is not in this list.
void TJBDSoilList::Delete(TJBDItem* AItem) {
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == AItem; });
    if (it == FItems.end())
        throw ERangeError("リストのインデックスが範囲を超えています (-1)");
    FItems.erase(it);
}

void TJBDSoilList::Exchange(int Idx1, int Idx2) {
    if (Idx1 < 0 || Idx1 >= Count() || Idx2 < 0 || Idx2 >= Count())
        throw ERangeError("リストのインデックスが範囲を超えています");
    std::swap(FItems[size_t(Idx1)], FItems[size_t(Idx2)]);
}

TJBDItem& TJBDSoilList::Items(int Idx) {
    if (Idx < 0 || Idx >= Count())
        throw ERangeError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FItems[size_t(Idx)];
}

void TJBDSoilList::SaveToStream(TStream& Stream) {
    WriteBlock(Stream, [&](TStream& C) { WriteValue(C, int32_t(FItems.size())); });
    for (auto& item : FItems)
        WriteBlock(Stream, [&](TStream& B) { item->SaveToStream(B); });
}

void TJBDSoilList::LoadFromStream(TStream& Stream) {
    int32_t m = 0;
    if (!IsStreamEnd(Stream))
        ReadBlock(Stream, [&](TStream& C) {
            if (!IsStreamEnd(C))
                ReadValue(C, m);
        });
    // Rejects a negative count, or one too large for the remaining bytes at four bytes per item,
    // before any item is read.
    if (m < 0 || int64_t(m) * 4 > BytesLeft(Stream))
        throw EReadError("ストリームの読み込みエラー");
    for (int32_t i = 0; i < m; ++i) {
        auto item = std::make_unique<TJBDItem>();
        ReadBlock(Stream, [&](TStream& B) { item->LoadFromStream(B); });
        // Items are appended to what the list already holds, so the caller clears it first. An
        // item joins only after its block has been read in full.
        FItems.push_back(std::move(item));
    }
}

// --- TJBDData

TJBDData::TJBDData()
    : FBearingStratum(std::make_unique<TJBDItem>()), FSoilList(std::make_unique<TJBDSoilList>()) {
    DataName = kJbdMainName;
    FBearingStratum->DataName = kJbdBearingName;
}

void TJBDData::ResetAll() {
    Clear();
    FBearingStratum->Clear();
    FSoilList->Clear();
}

void TJBDData::SaveToStream(TStream& Stream) {
    SaveItem(Stream);
    WriteBlock(Stream, [&](TStream& B) { FBearingStratum->SaveToStream(B); });
    WriteBlock(Stream, [&](TStream& B) { FSoilList->SaveToStream(B); });
}

void TJBDData::LoadFromStream(TStream& Stream) {
    // All three parts are cleared up front, since the stream may end before the later ones and the
    // soil list appends.
    Clear();
    FBearingStratum->Clear();
    FSoilList->Clear();
    LoadItem(Stream);
    // The stream may hold the main profile alone. Clearing has emptied the names, so the defaults
    // are put back here, though a main name that was read is kept.
    if (IsStreamEnd(Stream)) {
        if (DataName.empty())
            DataName = kJbdMainName;
        FBearingStratum->DataName = kJbdBearingName;
        return;
    }
    ReadBlock(Stream, [&](TStream& B) { FBearingStratum->LoadFromStream(B); });
    if (!IsStreamEnd(Stream))
        ReadBlock(Stream, [&](TStream& B) { FSoilList->LoadFromStream(B); });
}

} // namespace kel
