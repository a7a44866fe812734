/*
 * Keeps a set of control points in memory and turns it into the .ACP binary image, LandXML nodes
 * and 3D figures. The file methods wrap LoadFromStream and SaveToStream, which have to agree on
 * the order of the parts: header, four filler bytes, fixed point records, then texts of free
 * length. NeedSave compares that same image with the file on disk, so a change to the format
 * affects it as well. The point count stands both in head.cnn and in the size of DataAry, and the
 * TCP methods change the two together. GetRect has to run before Rect gives current bounds.
 */
#include "engine/roaddata/AcpData.h"

#include "core/base/StreamCopy.h"
#include "core/base/Vectord.h"
#include "core/values/StaText.h"
#include "engine/roaddata/AraData.h"
#include "engine/roaddata/LandXmlPoints.h"
#include "engine/roaddata/internal/AnsiFields.h"
#include "engine/roaddata/internal/ImageFiles.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/mathul/Mathul.h"
#include "platform/win/FileSystem.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kel {

using namespace roaddata;

namespace {

// Size of one point in the fixed part: a 20-byte name and five doubles, 20 + 5 * 8 = 60.
constexpr int64_t kPointBytes = 60;

// Compares the eight bytes of the mark without regard to ASCII case, so "<araV55>" is accepted.
// The mark in the header has no closing zero, which rules out the usual string functions.
bool SameHeadMark(const char* mark) {
    for (int i = 0; i < 8; ++i) {
        char a = mark[i], b = kAcpV55Head[i];
        if (a >= 'a' && a <= 'z')
            a = char(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = char(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// Turns NaN, magnitudes above 1e15 and those below 1e-15 into exactly 0. GetZZ takes an exact 0
// for a missing height, so such values count as missing there after loading.
double RepairHeight(double v) {
    if (std::isnan(v) || v < -1e15 || v > 1e15 || std::fabs(v) < 1e-15)
        return 0;
    return v;
}

// Folds only A to Z; other bytes, such as those of multibyte characters, must match exactly.
bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Reads one optional string part; false when the stream has ended before it.
bool ReadOptional(TStream& S, std::string& v) {
    if (IsStreamEnd(S))
        return false;
    v = ReadAnsiText(S);
    return true;
}

} // namespace

// --- record methods

void TCP::SetCount(int n) {
    if (n < 0)
        n = 0;
    DataAry.resize(size_t(n));
    head.cnn = n;
}

int TCP::Add() {
    SetCount(int(DataAry.size()) + 1);
    return head.cnn - 1;
}

int TCP::Add(const TCP_Data& Data) {
    DataAry.push_back(Data);
    head.cnn = int32_t(DataAry.size());
    return head.cnn - 1;
}

int TCP::Add(const std::string& Name, double xx, double yy, double zz, double dd, double zd) {
    TCP_Data d;
    d.Name = Name;
    d.xx = xx;
    d.yy = yy;
    d.ph = zz;
    d.dd = dd;
    d.dat = zd;
    return Add(d);
}

void TCP::Delete(int i) {
    if (i < 0 || i >= int(DataAry.size()))
        return;
    DataAry.erase(DataAry.begin() + i);
    head.cnn = int32_t(DataAry.size());
}

// Returns the new empty record. An index outside 0 to the old size appends instead: Insert(7) on
// three records gives record 3. The reference holds only until DataAry next changes its size.
TCP_Data& TCP::Insert(int i) {
    const int old = int(DataAry.size());
    if (i >= 0 && i <= old) {
        DataAry.insert(DataAry.begin() + i, TCP_Data{});
        head.cnn = int32_t(DataAry.size());
        return DataAry[size_t(i)];
    }
    SetCount(old + 1);
    return DataAry.back();
}

void TCP::Clear(int i) {
    DataAry.at(size_t(i)) = TCP_Data{};
}

void TCP::CopyData(int i, const TCP_Data& Src) {
    DataAry.at(size_t(i)) = Src;
}

// The header count of Src decides how many records arrive: with a count of 3 and five records, the
// first three are kept.
void TCP::CopyCP(const TCP& Src) {
    const int32_t n = Src.head.cnn;
    head = Src.head;
    DataAry = Src.DataAry;
    head.cnn = n;
    DataAry.resize(size_t(std::max(n, 0)));
}

// Starts inside out, with Min above Max, so that the first point sets both. The lower start is
// -max because numeric_limits<double>::min() is the smallest positive value.
void TACPRect::Init() {
    const double m = std::numeric_limits<double>::max();
    Min = TPointX(m, m, m);
    Max = TPointX(-m, -m, -m);
}

// --- the set

TACPData::TACPData() {
    std::memcpy(FData.head.V55HEAD, kAcpV55Head, 8);
    FData.head.AXISNO = 9;
}

// Resets the points, header and exchange names, but leaves FLastFileName and FRect alone.
// LoadFromFile relies on this: it notes the name before the set is cleared.
void TACPData::clear() {
    FData = TCP{};
    std::memcpy(FData.head.V55HEAD, kAcpV55Head, 8);
    FData.head.mode = 1;
    OpenName.clear();
    DovFileName.clear();
    AlignmentRefs.clear();
    CgPoint_Name.clear();
    CgPoint_Desc.clear();
    TNewAlignmentDefaults def;
    ReadNewAlignmentDefaults(def);
    FData.head.AxisType = def.AxisType;
    // The default is counted from 0 and the header from 1, so a default of 8 is stored as 9.
    FData.head.AXISNO = std::uint8_t(def.AxisNo + 1);
}

std::string TACPData::AxisName() const {
    return FixedFieldText(FData.head.AxisName, sizeof(FData.head.AxisName));
}

void TACPData::SetAxisName(const std::string& v) {
    SetFixedFieldText(FData.head.AxisName, sizeof(FData.head.AxisName), v);
}

// Everything is read into d and local strings and moved into the members at the end, so an
// exception on the way leaves the set untouched.
void TACPData::LoadFromStream(TStream& S) {
    TCP d;
    S.ReadBuffer(&d.head, sizeof(d.head));
    ReadSkip(S, 4);
    const int32_t n = d.head.cnn;
    // Checked before SetCount so that a damaged count cannot demand a huge allocation. The product
    // is taken in 64 bits, as n * 60 passes the 32-bit range from about 35.8 million points on.
    if (n < 0 || int64_t(n) * kPointBytes > BytesLeft(S))
        throw EReadError("基準点の点数が不正です");
    d.SetCount(n);
    for (auto& p : d.DataAry) {
        char name[20];
        double v[5];
        S.ReadBuffer(name, sizeof(name));
        S.ReadBuffer(v, sizeof(v));
        p.Name = FixedFieldText(name, sizeof(name));
        p.xx = v[0];
        p.yy = v[1];
        p.ph = RepairHeight(v[2]);
        p.dd = v[3];
        p.dat = RepairHeight(v[4]);
    }
    // Without the mark the bytes of these fields are not taken as valid: they are zeroed and the
    // mark is put in, so that the next save writes a marked header.
    if (!SameHeadMark(d.head.V55HEAD)) {
        d.head.DummyZero1 = 0;
        std::memset(d.head.DummyZero2, 0, sizeof(d.head.DummyZero2));
        d.head.DummyZero3 = 0;
        d.head.DummyZero4 = 0;
        d.head.AxisType = 0;
        std::memset(d.head.AxisName, 0, sizeof(d.head.AxisName));
        std::memcpy(d.head.V55HEAD, kAcpV55Head, 8);
    }
    // Numbers outside 1 to 19 fall back to 9, the value the constructor uses; modes outside 0 to 2
    // fall back to 1, as in clear.
    if (d.head.AXISNO < 1 || d.head.AXISNO > 19)
        d.head.AXISNO = 9;
    if (d.head.mode < 0 || d.head.mode > 2)
        d.head.mode = 1;
    std::string dov, refs, cgName, cgDesc;
    // Parts 4 to 9 are optional: the file may end before any of them.
    [&] {
        if (!ReadOptional(S, dov))
            return;
        // If the stream ends here, the names from the 20-byte fields stay. Otherwise there must be
        // a text for every point, since the end is tested once and not per name.
        if (IsStreamEnd(S))
            return;
        for (auto& p : d.DataAry)
            p.Name = ReadAnsiText(S);
        if (!ReadOptional(S, refs) || !ReadOptional(S, cgName) || !ReadOptional(S, cgDesc))
            return;
        if (IsStreamEnd(S))
            return;
        for (auto& p : d.DataAry)
            p.desc = ReadAnsiText(S);
    }();
    FData = std::move(d);
    DovFileName = std::move(dov);
    AlignmentRefs = std::move(refs);
    CgPoint_Name = std::move(cgName);
    CgPoint_Desc = std::move(cgDesc);
}

// Writes the image LoadFromStream reads. Names go out twice: in the 20-byte field of the record,
// and later as a text of free length that replaces the short one on loading.
void TACPData::SaveToStream(TStream& S) const {
    // The count is corrected in a copy of the header, as the method is const and must not touch
    // the set.
    TCP_Head h = FData.head;
    h.cnn = int32_t(FData.DataAry.size());
    S.WriteBuffer(&h, sizeof(h));
    const int32_t zero = 0;
    WriteValue(S, zero);
    for (const auto& p : FData.DataAry) {
        char name[20];
        SetFixedFieldText(name, sizeof(name), p.Name);
        const double v[5] = {p.xx, p.yy, p.ph, p.dd, p.dat};
        S.WriteBuffer(name, sizeof(name));
        S.WriteBuffer(v, sizeof(v));
    }
    WriteAnsiText(S, DovFileName);
    for (const auto& p : FData.DataAry)
        WriteAnsiText(S, p.Name);
    WriteAnsiText(S, AlignmentRefs);
    WriteAnsiText(S, CgPoint_Name);
    WriteAnsiText(S, CgPoint_Desc);
    for (const auto& p : FData.DataAry)
        WriteAnsiText(S, p.desc);
}

// Looks for the name with its extension changed to .ACP. An empty name or missing file leaves the
// set as it is, but a file that fails to read leaves it cleared.
bool TACPData::LoadFromFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
    const std::string name = win::ChangeFileExt(FileName, ".ACP");
    if (!win::FileExists(name))
        return false;
    FLastFileName = name;
    if (ReadImageFile(name, [this](TStream& s) {
            clear();
            LoadFromStream(s);
        })) {
        // Set after reading because clear, which runs inside the reader, empties OpenName.
        OpenName = name;
        return true;
    }
    clear();
    return false;
}

bool TACPData::SaveToFile(const std::string& FileName, bool flg) {
    if (FileName.empty())
        return false;
    const std::string name = win::ChangeFileExt(FileName, ".ACP");
    const bool ok = WriteImageFile(name, [this](TStream& s) { SaveToStream(s); });
    // With flg false an empty set leaves no file behind: the one just written is deleted again.
    // The result still tells whether the writing succeeded.
    if (!flg && FData.DataAry.empty())
        win::DeleteFile(name);
    FLastFileName = FileName;
    return ok;
}

// An empty name counts as unsaved. Otherwise the answer comes from comparing the image, so an edit
// that has been undone needs no saving.
bool TACPData::NeedSave(const std::string& FileName) const {
    if (FileName.empty())
        return true;
    return ImageDiffersFromFile(win::ChangeFileExt(FileName, ".ACP"),
                                [this](TStream& s) { SaveToStream(s); });
}

// Appends the points of the file after the present ones, without looking for duplicates; header
// and exchange names stay those of this set. The file name is noted even when nothing could be
// loaded.
void TACPData::MergeFromFile(const std::string& FileName) {
    TACPData other;
    if (other.LoadFromFile(FileName))
        for (const auto& p : other.FData.DataAry)
            FData.Add(p);
    FLastFileName = FileName;
}

void TACPData::AssignTo(TACPData& Dest) const {
    CopyThroughStream(*this, Dest);
}

void TACPData::Clear_Dat() {
    for (auto& p : FData.DataAry)
        p.dat = 0;
}

// Point 0 is listed even without a name, later points only with one: the names "", "A", "", "B"
// give 0, 1, 3.
void TACPData::GetNameXIndex(std::vector<int>& IdxList) const {
    IdxList.clear();
    if (FData.DataAry.empty())
        return;
    IdxList.push_back(0);
    for (size_t i = 1; i < FData.DataAry.size(); ++i)
        if (!FData.DataAry[i].Name.empty())
            IdxList.push_back(int(i));
}

// NaN counts as a height here, so a single such point makes FillCgPoints write three coordinates
// for the whole set.
bool TACPData::isZPntsEnable() const {
    for (const auto& p : FData.DataAry)
        if (std::isnan(p.ph) || std::fabs(p.ph) > 1e-12)
            return true;
    return false;
}

// An empty set leaves the inside-out rectangle of Init, so test Count before using Rect. A NaN
// coordinate fails the comparisons and does not widen the bounds.
void TACPData::GetRect() {
    FRect.Init();
    for (const auto& p : FData.DataAry) {
        FRect.Min.dX = std::min(FRect.Min.dX, p.xx);
        FRect.Min.dY = std::min(FRect.Min.dY, p.yy);
        FRect.Min.dZ = std::min(FRect.Min.dZ, p.ph);
        FRect.Max.dX = std::max(FRect.Max.dX, p.xx);
        FRect.Max.dY = std::max(FRect.Max.dY, p.yy);
        FRect.Max.dZ = std::max(FRect.Max.dZ, p.ph);
    }
}

void TACPData::GetZZ() {
    const auto& src = FData.DataAry;
    // Results go into a copy while the search reads the old heights, so a filled point never
    // serves as a neighbour. With heights 5, 0, 0, 8 both middle points are interpolated between
    // the 5 and the 8. A throw drops the copy.
    std::vector<TCP_Data> out = src;
    const int n = int(src.size());
    for (int i = 0; i < n; ++i) {
        if (src[size_t(i)].ph != 0)
            continue;
        int prev = -1, next = -1;
        for (int j = i - 1; j >= 0 && prev < 0; --j)
            if (src[size_t(j)].ph != 0)
                prev = j;
        if (prev < 0)
            throw EAcpAbort("Error:GtePrevZ");
        for (int j = i + 1; j < n && next < 0; ++j)
            if (src[size_t(j)].ph != 0)
                next = j;
        if (next < 0)
            throw EAcpAbort("Error:GteNextZ");
        const TCP_Data& a = src[size_t(prev)];
        const TCP_Data& b = src[size_t(next)];
        double dir = 0, L = 0, s = 0, t = 0;
        nubDirectiond(2, a.xx, a.yy, b.xx, b.yy, &dir, &L);
        // A point need not lie on the straight line between its neighbours: s, its position along
        // that line, enters the height, and t is not used.
        nubXY2Lcld(2, a.xx, a.yy, dir, src[size_t(i)].xx, src[size_t(i)].yy, &s, &t);
        out[size_t(i)].ph = nubHDaiked(0, a.ph, L, b.ph, s);
    }
    FData.DataAry = std::move(out);
}

// One value per point, taken from the point and its two neighbours. The first and last point have
// no neighbour on one side and keep 0, as does every point of a set with fewer than three.
std::vector<double> TACPData::GetKIKAR() const {
    const int n = int(FData.DataAry.size());
    std::vector<double> r(size_t(std::max(n, 0)), 0.0);
    for (int i = 1; i + 1 < n; ++i) {
        Double2 pts[3];
        for (int k = 0; k < 3; ++k) {
            pts[k][0] = FData.DataAry[size_t(i - 1 + k)].xx;
            pts[k][1] = FData.DataAry[size_t(i - 1 + k)].yy;
        }
        Double2 c{0, 0};
        double a = 0, b = 0;
        nubKaikiCircled(2, 3, pts, c, &a, &b);
        r[size_t(i)] = a;
    }
    return r;
}

void TACPData::RoundData(bool High8) {
    const int nxy = High8 ? 8 : 6, nz = High8 ? 8 : 5;
    for (auto& p : FData.DataAry) {
        RoundDecimal(p.xx, nxy, 1);
        RoundDecimal(p.yy, nxy, 1);
        RoundDecimal(p.dd, nxy, 1);
        RoundDecimal(p.ph, nz, 1);
        RoundDecimal(p.dat, nz, 1);
    }
}

// Drops points whose plan position equals that of the last kept one; height and name are not
// compared, and those of the first stay. Only neighbours are tested, so A, A, B, A becomes A, B, A
// and a closed ring keeps its equal ends. True means something was removed.
bool TACPData::Uniq() {
    auto& a = FData.DataAry;
    const size_t before = a.size();
    std::vector<TCP_Data> kept;
    kept.reserve(a.size());
    for (auto& p : a) {
        if (!kept.empty() && SameValueD(p.xx, kept.back().xx) && SameValueD(p.yy, kept.back().yy))
            continue;
        kept.push_back(std::move(p));
    }
    a = std::move(kept);
    FData.head.cnn = int32_t(a.size());
    return a.size() != before;
}

void TACPData::FillCgPoints(const IXMLNodePtr& g) const {
    if (!CgPoint_Name.empty())
        g->PutAttribute("name", CgPoint_Name);
    if (!CgPoint_Desc.empty())
        g->PutAttribute("desc", CgPoint_Desc);
    const bool withZ = isZPntsEnable();
    {
        // The block ends the writer's life before the feature properties are added to the same
        // node.
        TCgPointWriter w(g);
        for (const auto& p : FData.DataAry)
            w.Add(p.Name, p.desc, withZ ? XYZText(p.xx, p.yy, p.ph, 8) : XYText(p.xx, p.yy, 8));
    }
    // Matched by prefix, so a numbered name such as "IntermediatePnts2" also gets the property.
    if (StartsWithNoCase(CgPoint_Name, "IntermediatePnts"))
        SetCgFeatureProperty(g, "IntermediatePnts", "alignmentRefs", AlignmentRefs);
    if (StartsWithNoCase(CgPoint_Name, "WidthStakePnts")) {
        SetCgFeatureProperty(g, "WidthStakePnts", "alignmentRefs", AlignmentRefs);
        if (FData.head.mode == 2)
            SetCgFeatureProperty(g, "WidthStakePnts", "type", "close");
    }
}

void TACPData::ExportToLandXML1(const IXMLNodePtr& LandXmlRoot) const {
    FillCgPoints(AddCgPointsNode(LandXmlRoot));
}

void TACPData::ExportToLandXML2(const IXMLNodePtr& Parent) const {
    FillCgPoints(Parent->AddChild("CgPoints"));
}

void TACPData::PlotLineExToDOV(IAcpCanvas& aDOV) const {
    std::vector<TPointX> line;
    for (const auto& p : FData.DataAry) {
        aDOV.PlotPointZ(p.xx, p.yy, p.ph, 0);
        line.push_back(p.xyz());
    }
    // Mode 2 is the closed form: the first point is repeated at the end, so three points give a
    // line of four.
    if (line.size() > 1 && FData.head.mode == 2)
        line.push_back(line.front());
    // Only the line is raised, by 0.1; the points above were plotted at their true heights.
    for (auto& p : line)
        p.dZ += 0.1;
    if (!line.empty())
        aDOV.PlotPolyLineZ(line);
}

// Draws each point as a thin upright box, 0.06 wide, from 0.45 below the point to 0.15 above it.
void TACPData::PlotPntExToDOV(IAcpCanvas& aDOV) const {
    constexpr double a = 0.03;
    for (const auto& p : FData.DataAry) {
        aDOV.PlotPointZ(p.xx, p.yy, p.ph, 0);
        const double zt = p.ph + 0.15, zb = p.ph - 0.45;
        const TPointX T[4] = {{p.xx + a, p.yy + a, zt},
                              {p.xx + a, p.yy - a, zt},
                              {p.xx - a, p.yy - a, zt},
                              {p.xx - a, p.yy + a, zt}};
        TPointX B[4];
        for (int k = 0; k < 4; ++k)
            B[k] = TPointX(T[k].dX, T[k].dY, zb);
        aDOV.PlotPolygonZ({T[0], T[1], T[2], T[3]});
        // Listed backwards, so the bottom winds the opposite way to the top.
        aDOV.PlotPolygonZ({B[3], B[2], B[1], B[0]});
        for (int k = 0; k < 4; ++k) {
            // Wraps round, so the fourth side joins corner 3 to corner 0.
            const int m = (k + 1) % 4;
            aDOV.PlotPolygonZ({T[k], T[m], B[m], B[k]});
        }
    }
}

} // namespace kel
