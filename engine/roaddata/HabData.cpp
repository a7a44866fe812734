#include "engine/roaddata/HabData.h"

#include "alignment/Sorvan.h"
#include "alignment/SorvanSolve.h"
#include "core/values/StaText.h"
#include "engine/controls/GdCellGrid.h"
#include "engine/roaddata/LandXmlPoints.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/internal/AnsiFields.h"
#include "engine/roaddata/internal/ImageFiles.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace kel {

using namespace roaddata;

namespace {

constexpr int64_t kBlockHead = 82;
constexpr int64_t kRowA = 128;
constexpr int64_t kRowB = 100;

void ReadRowA(TStream& S, TINP& r) {
    double v[11];
    S.ReadBuffer(v, sizeof(v));
    r.sta = v[1];
    r.dl = v[2];
    r.dr = v[3];
    r.yy = v[4];
    r.xx = v[5];
    r.ss = v[6];
    r.dyl = v[7];
    r.dxl = v[8];
    r.dyr = v[9];
    r.dxr = v[10];
    char names[2][20];
    S.ReadBuffer(names, sizeof(names));
    r.name[0] = FixedFieldText(names[0], 20);
    r.name[1] = FixedFieldText(names[1], 20);
}

void WriteRowA(TStream& S, const TINP& r) {
    const double v[11] = {r.sta, r.sta, r.dl, r.dr, r.yy, r.xx, r.ss, r.dyl, r.dxl, r.dyr, r.dxr};
    S.WriteBuffer(v, sizeof(v));
    char names[2][20];
    SetFixedFieldText(names[0], 20, r.name[0]);
    SetFixedFieldText(names[1], 20, r.name[1]);
    S.WriteBuffer(names, sizeof(names));
}

void ReadRowB(TStream& S, TINP& r) {
    char t[2][50];
    S.ReadBuffer(t, sizeof(t));
    r.teki[0] = FixedFieldText(t[0], 50);
    r.teki[1] = FixedFieldText(t[1], 50);
}

void WriteRowB(TStream& S, const TINP& r) {
    char t[2][50];
    SetFixedFieldText(t[0], 50, r.teki[0]);
    SetFixedFieldText(t[1], 50, r.teki[1]);
    S.WriteBuffer(t, sizeof(t));
}

void ReadRowC(TStream& S, TINP& r) {
    r.name[0] = ReadAnsiText(S);
    r.name[1] = ReadAnsiText(S);
    r.teki[0] = ReadAnsiText(S);
    r.teki[1] = ReadAnsiText(S);
}

void WriteRowC(TStream& S, const TINP& r) {
    WriteAnsiText(S, r.name[0]);
    WriteAnsiText(S, r.name[1]);
    WriteAnsiText(S, r.teki[0]);
    WriteAnsiText(S, r.teki[1]);
}

double SideWidth(const TINP& r, bool left) {
    return left ? r.dl : r.dr;
}

} // namespace

bool TINP::EnableDL() const {
    return std::fabs(dl) > 1e-6 || !name[0].empty() || !teki[0].empty();
}

bool TINP::EnableDR() const {
    return std::fabs(dr) > 1e-6 || !name[1].empty() || !teki[1].empty();
}

namespace {
// The first main point closer than 0.5 * 10^-d to Sta, or -1.
int MainPointNear(const TTeskSYU* SYU, double Sta, int d) {
    if (!SYU || !SYU->data)
        return -1;
    const double tol = 0.5 * std::pow(10.0, -d);
    for (int i = 0; i < SYU->nn; ++i)
        if (std::fabs(SYU->data[i].sta - Sta) < tol)
            return i;
    return -1;
}
bool SnappedToMainPoint(const TTeskSYU* SYU, double Sta, int d) {
    return MainPointNear(SYU, Sta, d) >= 0;
}
} // namespace

double SnapStaToMainPoint(const TTeskSYU* SYU, double Sta, int d) {
    const int i = MainPointNear(SYU, Sta, d);
    return i >= 0 ? SYU->data[i].sta : Sta;
}

// --- block operations

void TTeskHAB_BLOCK::ShiftSta(double OldSta, double NewSta) {
    const double d = NewSta - OldSta;
    ksta[0] += d;
    ksta[1] += d;
    for (auto& r : data)
        r.sta += d;
}

void TTeskHAB_BLOCK::ReverseSta(double ssta, double esta) {
    const double m = (ssta + esta) / 2;
    const double k0 = ksta[0];
    ksta[0] = 2 * m - ksta[1];
    ksta[1] = 2 * m - k0;
    std::reverse(data.begin(), data.end());
    for (auto& r : data) {
        r.sta = 2 * m - r.sta;
        r.ss = nubNormRadd(r.ss + M_PI);
        std::swap(r.dl, r.dr);
        std::swap(r.dxl, r.dxr);
        std::swap(r.dyl, r.dyr);
        std::swap(r.name[0], r.name[1]);
        std::swap(r.teki[0], r.teki[1]);
    }
}

void TTeskHAB_BLOCK::RoundSta(const TTeskSYU* SYU, bool SkipSYU, int Aketa) {
    if (!SYU)
        return;
    for (auto& r : data) {
        double s = r.sta;
        int dec = Aketa;
        if (SkipSYU) {
            const double snapped = SnapStaToMainPoint(SYU, s, Aketa);
            if (SnappedToMainPoint(SYU, s, Aketa))
                dec = 8;
            s = snapped;
        }
        const std::string text = SyuStaToStr(SYU, s, dec);
        r.sta = SyuTextToSta(SYU, ToAnsi(text));
    }
}

void TTeskHAB_BLOCK::RoundHanare(int Flg, int AKeta) {
    const uint8_t mode = Flg == 0 ? 2 : Flg == 1 ? 3 : 1;
    for (auto& r : data) {
        RoundDecimal(r.dl, AKeta, mode);
        RoundDecimal(r.dr, AKeta, mode);
    }
}

void TTeskHAB_BLOCK::ExportToLandXML(const IXMLNodePtr& LandXmlRoot, int N, const std::string& A) const {
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        IXMLNodePtr g = AddCgPointsNode(LandXmlRoot);
        g->PutAttribute("name", "WidthStakePnts-" + std::to_string(N + side));
        g->PutAttribute("desc", A + "-幅杭" + (left ? "左" : "右"));
        {
            TCgPointWriter w(g);
            for (size_t k = 0; k < data.size(); ++k) {
                const TINP& r = data[k];
                if (!(std::fabs(SideWidth(r, left)) > 1e-12))
                    continue;
                std::string name = r.name[size_t(side)];
                if (name.empty())
                    name = "(" + std::to_string(k + 1) + ")";
                const double D = left ? -r.dl : r.dr;
                const std::string desc = XmlFixedText(r.sta, 8) + ",D=" + XmlFixedText(D, 8);
                w.Add(name, desc, left ? XYText(r.dxl, r.dyl, 8) : XYText(r.dxr, r.dyr, 8));
            }
        }
        SetCgFeatureProperty(g, "WidthStakePnts", "alignmentRefs", A);
    }
}

// --- the data

void THabData::Clear() {
    FData.block.clear();
    RefDOVFile.clear();
}

std::string THabData::Version() const {
    return FixedFieldText(FData.ver, sizeof(FData.ver));
}

int THabData::SelectNo() {
    if (FData.select >= BlockCount())
        FData.select = 0;
    return FData.select;
}

void THabData::SetBlockCount(int v) {
    if (v < 1)
        v = 0;
    FData.block.resize(size_t(v));
}

void THabData::LoadFromStream(TStream& S) {
    TTeskHAB d;
    std::memcpy(d.ver, FData.ver, sizeof(d.ver));
    std::string ref;
    int32_t sel = 0, hnn = 0;
    ReadValue(S, sel);
    ReadValue(S, hnn);
    d.select = sel;
    if (hnn > 0) {
        if (int64_t(hnn) * kBlockHead > BytesLeft(S))
            throw EReadError("巾杭のブロック数が不正です");
        d.block.resize(size_t(hnn));
        for (auto& b : d.block) {
            uint8_t h[82];
            S.ReadBuffer(h, sizeof(h));
            int32_t n = 0;
            std::memcpy(&b.haba, h, 4);
            std::memcpy(b.hcom, h + 4, 42);
            std::memcpy(b.ksta, h + 46, 16);
            std::memcpy(&b.brk, h + 62, 8);
            std::memcpy(&b.zzzz, h + 70, 4);
            std::memcpy(&n, h + 74, 4);
            std::memcpy(&b.spit, h + 78, 4);
            if (n < 0 || int64_t(n) * kRowA > BytesLeft(S))
                throw EReadError("巾杭の行数が不正です");
            b.data.resize(size_t(n));
            for (auto& r : b.data)
                ReadRowA(S, r);
        }
        int64_t rows = 0;
        for (const auto& b : d.block)
            rows += b.n();
        if (!IsStreamEnd(S)) {
            S.ReadBuffer(d.ver, sizeof(d.ver));
            if (rows * kRowB > BytesLeft(S))
                throw EReadError("巾杭の摘要が不足しています");
            for (auto& b : d.block)
                for (auto& r : b.data)
                    ReadRowB(S, r);
        }
        if (!IsStreamEnd(S))
            ReadValue(S, d.RiverType);
        for (auto& b : d.block)
            for (auto& r : b.data)
                if (!IsStreamEnd(S))
                    ReadRowC(S, r);
    }
    if (!IsStreamEnd(S))
        ref = ReadAnsiText(S);
    FData = std::move(d);
    RefDOVFile = std::move(ref);
}

void THabData::SaveToStream(TStream& S) {
    const int32_t hnn = BlockCount();
    WriteValue(S, FData.select);
    WriteValue(S, hnn);
    if (hnn > 0) {
        for (const auto& b : FData.block) {
            uint8_t h[82];
            const int32_t n = b.n();
            std::memcpy(h, &b.haba, 4);
            std::memcpy(h + 4, b.hcom, 42);
            std::memcpy(h + 46, b.ksta, 16);
            std::memcpy(h + 62, &b.brk, 8);
            std::memcpy(h + 70, &b.zzzz, 4);
            std::memcpy(h + 74, &n, 4);
            std::memcpy(h + 78, &b.spit, 4);
            S.WriteBuffer(h, sizeof(h));
            for (const auto& r : b.data)
                WriteRowA(S, r);
        }
        SetFixedFieldText(FData.ver, sizeof(FData.ver), kHabVersionText);
        S.WriteBuffer(FData.ver, sizeof(FData.ver));
        for (const auto& b : FData.block)
            for (const auto& r : b.data)
                WriteRowB(S, r);
        WriteValue(S, FData.RiverType);
        for (const auto& b : FData.block)
            for (const auto& r : b.data)
                WriteRowC(S, r);
    }
    WriteAnsiText(S, RefDOVFile);
}

void THabData::Assign(const THabData& Source) {
    if (&Source == this)
        return;
    TMemoryStream ms;
    const_cast<THabData&>(Source).SaveToStream(ms);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

bool THabData::LoadFromFile(const std::string& FileName) {
    Clear();
    if (FileName.empty())
        return false;
    const std::string name = win::ChangeFileExt(FileName, ".AWP");
    if (!win::FileExists(name))
        return false;
    if (ReadImageFile(name, [this](TStream& s) { LoadFromStream(s); }))
        return true;
    DataNotice(TDataNoticeKind::Information, kHabReadFailed);
    FData.block.clear();
    return false;
}

bool THabData::SaveToFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
    const std::string name = win::ChangeFileExt(FileName, ".AWP");
    TMemoryStream ms;
    SaveToStream(ms);
    ms.SaveToFile(name);
    if (BlockCount() == 0)
        win::DeleteFile(name);
    return true;
}

bool THabData::NeedSave(const std::string& FileName) const {
    try {
        const std::string name = win::ChangeFileExt(FileName, ".AWP");
        THabData other;
        if (win::FileExists(name)) {
            TMemoryStream file;
            LoadWholeFile(name, file);
            other.LoadFromStream(file);
        }
        TMemoryStream a, b;
        const_cast<THabData*>(this)->SaveToStream(a);
        other.SaveToStream(b);
        return a.Bytes() != b.Bytes();
    } catch (...) {
        return true;
    }
}

int THabData::GetBlockList(std::vector<std::string>& list) const {
    list.clear();
    for (int i = 0; i < BlockCount(); ++i)
        list.push_back(GetBlockName(i));
    return BlockCount();
}

std::string THabData::GetBlockName(int n1) const {
    return Valid(n1) ? FixedFieldText(FData.block[size_t(n1)].hcom, 42) : std::string();
}

void THabData::SetBlockName(int n1, const std::string& Value) {
    if (Valid(n1))
        SetFixedFieldText(FData.block[size_t(n1)].hcom, 42, Value);
}

int THabData::GetDataCount(int n1) const {
    return Valid(n1) ? FData.block[size_t(n1)].n() : 0;
}

void THabData::SetDataCount(int n1, int Count) {
    if (!Valid(n1))
        return;
    FData.block[size_t(n1)].data.resize(size_t(Count < 0 ? 1 : Count));
}

bool THabData::BlockDelete(int n1) {
    if (!Valid(n1))
        return false;
    FData.block.erase(FData.block.begin() + n1);
    return true;
}

void THabData::CopyBlockData(int SrcIdx, int DstIdx) {
    if (Valid(SrcIdx) && Valid(DstIdx) && SrcIdx != DstIdx)
        FData.block[size_t(DstIdx)].data = FData.block[size_t(SrcIdx)].data;
}

bool THabData::BlockSort(int n1) {
    if (!Valid(n1))
        return false;
    auto& rows = FData.block[size_t(n1)].data;
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&rows](size_t a, size_t b) { return rows[a].sta < rows[b].sta; });
    bool moved = false;
    std::vector<TINP> sorted;
    sorted.reserve(rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        moved |= order[i] != i;
        sorted.push_back(std::move(rows[order[i]]));
    }
    rows = std::move(sorted);
    return moved;
}

bool THabData::BlockCalc(TTeskSYU* SYU, int n1) {
    if (!Valid(n1))
        return true;
    for (auto& r : FData.block[size_t(n1)].data) {
        const double s = SnapStaToMainPoint6(SYU, r.sta);
        TTeskXYD x{};
        orvSyuXYD2(SYU, s, 0, 0, &x);
        r.xx = x.xc;
        r.yy = x.yc;
        r.ss = x.sc;
        if (std::fabs(r.dl) <= 1e-12) {
            r.dxl = r.dyl = 0;
        } else {
            TTeskXYD l{};
            orvSyuXYD2(SYU, s, -r.dl, 0, &l);
            r.dxl = l.xx;
            r.dyl = l.yy;
        }
        if (std::fabs(r.dr) <= 1e-12) {
            r.dxr = r.dyr = 0;
        } else {
            TTeskXYD q{};
            orvSyuXYD2(SYU, s, r.dr, 0, &q);
            r.dxr = q.xx;
            r.dyr = q.yy;
        }
    }
    return true;
}

void THabData::ReverseSta(double ssta, double esta) {
    for (auto& b : FData.block)
        b.ReverseSta(ssta, esta);
}

void THabData::ShiftSta(double OldSta, double NewSta) {
    for (auto& b : FData.block)
        b.ShiftSta(OldSta, NewSta);
}

void THabData::RoundSta(const TTeskSYU* SYU, bool SkipSYU, int Idx, int Aketa) {
    if (Valid(Idx))
        FData.block[size_t(Idx)].RoundSta(SYU, SkipSYU, Aketa);
}

void THabData::RoundHanare(int Idx, int Flg, int AKeta) {
    if (Valid(Idx))
        FData.block[size_t(Idx)].RoundHanare(Flg, AKeta);
}

void THabData::makeHeiData(TTeskHEI_BLOCK& Hei, int n1, int LrFlg) const {
    Hei.NN = 0;
    if (!Valid(n1))
        return;
    const TTeskHAB_BLOCK& b = FData.block[size_t(n1)];
    const bool left = LrFlg == 0;
    std::vector<std::pair<double, double>> pairs;
    for (const auto& r : b.data) {
        const double w = SideWidth(r, left);
        if (w != 0 || std::isnan(w))
            pairs.emplace_back(r.sta, left ? -r.dl : r.dr);
    }
    if (pairs.size() < 2)
        return;
    char name[40];
    SetFixedFieldText(name, sizeof(name), GetBlockName(n1));
    std::memcpy(Hei.Comment, name, sizeof(name));
    Hei.Flg = 1;
    Hei.Ssta = b.data.front().sta;
    Hei.Esta = b.data.back().sta;
    const int nn = int(pairs.size()) - 1;
    Hei.DATA = AllocRows<TTeskHEI_DATA>(nn);
    Hei.NN = nn;
    for (int k = 0; k < nn; ++k) {
        TTeskHEI_DATA& it = Hei.DATA[k];
        it.mode = 2;
        it.lsta1 = pairs[size_t(k)].first;
        it.d1 = pairs[size_t(k)].second;
        it.lsta2 = pairs[size_t(k) + 1].first;
        it.d2 = pairs[size_t(k) + 1].second;
    }
}

void TeskSYU_FreeHab(TTeskSYU*& Syu) noexcept {
    if (!Syu)
        return;
    std::free(Syu->data);
    std::free(Syu);
    Syu = nullptr;
}

void THabData::ConvHabToSyu(int BlockNo, TTeskSYU*& HabSyuL, TTeskSYU*& HabSyuR) const {
    HabSyuL = nullptr;
    HabSyuR = nullptr;
    if (!Valid(BlockNo))
        return;
    const TTeskHAB_BLOCK& b = FData.block[size_t(BlockNo)];
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        std::vector<TTeskKAT_DATA> ips;
        std::vector<int32_t> rowOf;
        for (size_t i = 0; i < b.data.size(); ++i) {
            const TINP& r = b.data[i];
            if (!(std::fabs(SideWidth(r, left)) > 1e-8))
                continue;
            TTeskKAT_DATA k{};
            k.curve = 1;
            k.xx = left ? r.dxl : r.dxr;
            k.yy = left ? r.dyl : r.dyr;
            ips.push_back(k);
            rowOf.push_back(int32_t(i));
        }
        TTeskKAT kat{};
        kat.nn = int32_t(ips.size());
        kat.data = ips.empty() ? nullptr : ips.data();
        TTeskSYU* syu = AllocRows<TTeskSYU>(1);
        syu->data = AllocRows<TTeskSYU_DATA>(std::max<int64_t>(kat.nn, 1));
        syu->nn = kat.nn;
        int32_t err = 0;
        const int32_t code = kat.nn > 0 ? orvSyu2(2, &kat, syu, &err) : -1;
        if (code != 0 || syu->nn <= 0) {
            TeskSYU_FreeHab(syu);
        } else {
            for (int k = 0; k < syu->nn; ++k) {
                char* nm = syu->data[k].sokmei;
                std::memset(nm, 0, sizeof(syu->data[k].sokmei));
                nm[1] = char(side);
                const int32_t row = k < int(rowOf.size()) ? rowOf[size_t(k)] : -1;
                std::memcpy(nm + 2, &row, 4);
            }
        }
        (left ? HabSyuL : HabSyuR) = syu;
    }
}

bool THabData::MakeGrid(TGdCellGrid& Grid, int n1, int SKeta_XY, bool leftLayout,
                        const std::string& side) const {
    if (!Valid(n1) || FData.block[size_t(n1)].data.empty())
        return false;
    const TTeskHAB_BLOCK& b = FData.block[size_t(n1)];
    // left layout: name (11), X (8), Y (7) of the left stake; the other: 12, 10, 9.
    const char* heads[3] = {"名称", "X座標", "Y座標"};
    Grid.Clear();
    Grid.SetColCount(3);
    {
        auto& row = Grid.AddRow(false);
        row.GetItems(0).EditType = gtText;
        row.GetItems(0).SetStrValue(GetBlockName(n1) + "巾杭座標" + "(" + side + ")");
        row.GetItems(0).HAlign = gaCenter;
        row.GetItems(0).VAlign = gaVCenter;
        Grid.MRects().AddRect({0, row.Row(), 2, row.Row()});
    }
    {
        auto& row = Grid.AddRow(false);
        for (int c = 0; c < 3; ++c) {
            row.GetItems(c).SetStrValue(heads[c]);
            row.GetItems(c).HAlign = gaCenter;
            row.GetItems(c).VAlign = gaVCenter;
            row.GetItems(c).SetKeisen(kGdOuterKeisen);
        }
    }
    int added = 0;
    for (const auto& r : b.data) {
        if (std::fabs(SideWidth(r, leftLayout)) <= 1e-8)
            continue;
        auto& row = Grid.AddRow(false);
        row.GetItems(0).EditType = gtText;
        row.GetItems(0).SetStrValue(r.name[leftLayout ? 0 : 1]);
        row.GetItems(0).HAlign = gaLeft;
        row.GetItems(0).VAlign = gaBottom;
        const double xy[2] = {leftLayout ? r.dxl : r.dxr, leftLayout ? r.dyl : r.dyr};
        for (int c = 1; c < 3; ++c) {
            row.GetItems(c).EditType = gtNumber;
            row.GetItems(c).HAlign = gaRight;
            row.GetItems(c).VAlign = gaBottom;
            row.GetItems(c).SetSKeta(SKeta_XY);
            row.GetItems(c).SetValue(xy[c - 1]);
        }
        for (int c = 0; c < 3; ++c)
            row.GetItems(c).SetKeisen(kGdOuterKeisen);
        ++added;
    }
    if (added == 0) {
        Grid.Clear();
        return false;
    }
    Grid.SheetName = side;
    return true;
}

bool THabData::MakeHabGridL(TGdCellGrid& Grid, int n1, int SKeta_XY) const {
    const bool river = FData.RiverType == 1;
    return MakeGrid(Grid, n1, SKeta_XY, !river, river ? "左岸" : "左側");
}

bool THabData::MakeHabGridR(TGdCellGrid& Grid, int n1, int SKeta_XY) const {
    const bool river = FData.RiverType == 1;
    return MakeGrid(Grid, n1, SKeta_XY, river, river ? "右岸" : "右側");
}

} // namespace kel
