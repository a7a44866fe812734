#include "engine/roaddata/RppData.h"

#include "core/base/FileCache.h"
#include "engine/roaddata/internal/MasterFields.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kel {

using roaddata::CheckCount;
using roaddata::StoreAnsiField;

namespace {

const char* const kRppHeader = "線形図出力用紙設定ファイル";

// Whole number with thousands separators ("1,030").
std::string GroupedNumber(int64_t v) {
    const bool neg = v < 0;
    std::string digits = std::to_string(neg ? -v : v);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return neg ? "-" + out : out;
}

} // namespace

// --- the record ---

void TTeskRPP_DATA::Clear() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

void TTeskRPP_DATA::Blank(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const {
    Left = int32_t(Margin[0]);
    Top = int32_t(Margin[2]);
    Right = int32_t(Margin[1]);
    Bottom = int32_t(Margin[3]);
}

std::string TTeskRPP_DATA::MakeDefComment() const {
    return GroupedNumber(PaperHeight()) + "mm × " + GroupedNumber(PaperWidth()) + "mm";
}

void TTeskRPP_DATA::SetDefComment() {
    StoreAnsiField(Comment, 80, MakeDefComment(), 78);
}

std::string TTeskRPP_DATA::GetComment() const {
    return roaddata::FieldText(Comment, 80);
}

bool TTeskRPP_DATA::bDefComment() const {
    const std::string a = GetComment(), b = MakeDefComment();
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

void TTeskRPP_DATA::SetComment(const std::string& Name) {
    std::string n = Name;
    if (n.empty() && GetComment().empty())
        n = MakeDefComment();
    StoreAnsiField(Comment, 80, n, 78);
}

bool TTeskRPP_DATA::Same(const TTeskRPP_DATA& o) const {
    if (GetComment() != o.GetComment())
        return false;
    for (int j = 0; j < 4; ++j)
        if (!(std::fabs(Cutline[j] - o.Cutline[j]) < 1e-8) || !(std::fabs(Margin[j] - o.Margin[j]) < 1e-8))
            return false;
    return true;
}

void TTeskRPP_DATA::RppToPaperRect(TDiskSetPaper& P, double& CX, double& CY) const {
    const int32_t h = PaperHeight(), w = PaperWidth();
    P.nHeight = std::max(h, w);
    P.nWidth = std::min(h, w);
    P.nDirect = h > w ? 1 : 0;
    P.nLeft = int32_t(Margin[0]);
    P.nRight = int32_t(Margin[1]);
    P.nTop = int32_t(Margin[2]);
    P.nBottom = int32_t(Margin[3]);
    CX = Margin[0] + Cutline[0] / 2.0;
    CY = Margin[3] + Cutline[1] / 2.0;
}

void TTeskRPP_DATA::LoadFromStream(TStream& S) {
    S.ReadBuffer(this, sizeof *this);
}
void TTeskRPP_DATA::SaveToStream(TStream& S) const {
    S.WriteBuffer(this, sizeof *this);
}

bool SameRppData(const TTeskRPP_DATA& A, const TTeskRPP_DATA& B) {
    if (A.Num != B.Num)
        return false;
    for (int j = 0; j < 4; ++j)
        if (A.Cutline[j] != B.Cutline[j] || A.Margin[j] != B.Margin[j] || A.RectNum[j] != B.RectNum[j] ||
            A.RectSize[j][0] != B.RectSize[j][0] || A.RectSize[j][1] != B.RectSize[j][1])
            return false;
    return true;
}

std::vector<TTeskRPP_DATA> BuiltInPapers() {
    struct Row {
        const char* name;
        double cut[4], mar[4];
        int32_t rn[4];
        bool rects;
    };
    static const Row rows[6] = {
        {"Ｂ１サイズ", {990, 708, 1030, 728}, {30, 10, 10, 10}, {2, 1, 0, 0}, true},
        {"Ａ１サイズ", {806, 574, 841, 594}, {25, 10, 10, 10}, {2, 1, 0, 0}, true},
        {"Ａ３サイズ", {390, 267, 420, 297}, {17, 13, 17, 13}, {0, 0, 0, 0}, false},
        {"Ａ４サイズ", {277, 190, 297, 210}, {10, 10, 10, 10}, {0, 0, 0, 0}, false},
        {"Ａ１サイズ(余白20mm)", {801, 554, 841, 594}, {20, 20, 20, 20}, {2, 1, 0, 0}, true},
        {"Ａ１サイズ(余白20mm)(とじ代あり)", {781, 554, 841, 594}, {40, 20, 20, 20}, {2, 1, 0, 0}, true},
    };
    std::vector<TTeskRPP_DATA> out(6);
    for (size_t i = 0; i < 6; ++i) {
        TTeskRPP_DATA& d = out[i];
        d.Clear();
        StoreAnsiField(d.Comment, 80, rows[i].name, 78);
        for (int j = 0; j < 4; ++j) {
            d.Cutline[j] = rows[i].cut[j];
            d.Margin[j] = rows[i].mar[j];
            d.RectNum[j] = rows[i].rn[j];
        }
        if (rows[i].rects) {
            d.RectSize[0][0] = 30;
            d.RectSize[0][1] = 10;
            d.RectSize[1][0] = 120;
            d.RectSize[1][1] = 85;
        }
    }
    return out;
}

// --- the master ---

TRppData::TRppData() {
    InitData();
}

void TRppData::InitData() {
    FDATA = BuiltInPapers();
}

void TRppData::SetCount(int32_t n) {
    TTeskRPP_DATA z;
    z.Clear();
    FDATA.resize(size_t(std::max(n, 0)), z);
}

TTeskRPP_DATA* TRppData::Getdata2(int32_t Index) {
    return Index >= 0 && Index < Count() ? &FDATA[size_t(Index)] : nullptr;
}
const TTeskRPP_DATA* TRppData::Getdata2(int32_t Index) const {
    return Index >= 0 && Index < Count() ? &FDATA[size_t(Index)] : nullptr;
}

std::string TRppData::GetComment(int32_t Index) const {
    const TTeskRPP_DATA* d = Getdata2(Index);
    return d ? d->GetComment() : std::string();
}

void TRppData::SetComment(int32_t Index, const std::string& Name) {
    if (TTeskRPP_DATA* d = Getdata2(Index))
        d->SetComment(Name);
}

void TRppData::GetNameList(std::vector<std::string>& List) const {
    List.clear();
    for (const auto& d : FDATA)
        List.push_back(d.GetComment());
}

int32_t TRppData::IndexOf(const TTeskRPP_DATA* Rec) const {
    if (!Rec)
        return -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (FDATA[size_t(i)].Same(*Rec))
            return i;
    return -1;
}

int32_t TRppData::FindData(const TTeskRPP_DATA& Rec) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (std::memcmp(&FDATA[size_t(i)], &Rec, sizeof Rec) == 0)
            return i;
    return -1;
}

bool TRppData::Add_PatData(const TTeskRPP_DATA& Rec) {
    FDATA.push_back(Rec);
    return true;
}

void TRppData::Add() {
    TTeskRPP_DATA z;
    z.Clear();
    z.SetDefComment();
    FDATA.push_back(z);
}

void TRppData::Insert(int32_t Index) {
    Add();
    for (int32_t i = Count() - 1; i > Index && i > 0; --i)
        std::swap(FDATA[size_t(i)], FDATA[size_t(i - 1)]);
}

void TRppData::Copy(int32_t Index) {
    if (Index < 0 || Index >= Count())
        return;
    const TTeskRPP_DATA src = FDATA[size_t(Index)];
    Add();
    FDATA.back() = src;
}

void TRppData::Delete(int32_t Index) {
    if (Count() < 2 || Index < 0 || Index >= Count())
        return;
    FDATA.erase(FDATA.begin() + Index);
}

void TRppData::Exchange(int32_t A, int32_t B) {
    if (A >= 0 && B >= 0 && A < Count() && B < Count())
        std::swap(FDATA[size_t(A)], FDATA[size_t(B)]);
}

bool TRppData::Merge(const TRppData& Other) {
    bool any = false;
    for (const auto& d : Other.FDATA)
        if (IndexOf(&d) < 0) {
            FDATA.push_back(d);
            any = true;
        }
    return any;
}

void TRppData::CopyMstFile(const TRppData& Other) {
    FDATA = Other.FDATA;
}

void TRppData::Assign(const TRppData& Source) {
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

bool TRppData::SameMstFile(const TRppData& Other) const {
    TMemoryStream a, b;
    SaveToStream(a);
    Other.SaveToStream(b);
    return a.Bytes() == b.Bytes();
}

std::string TRppData::GetDefaultFileName() {
    return GetMasterFolder() + "TeskRPP.MST";
}

int TRppData::LoadFromFile(const std::string& FileName) {
    const std::string name = FileName.empty() ? GetDefaultFileName() : FileName;
    try {
        if (!win::FileExists(name)) {
            InitData();
            return 1;
        }
        TMemoryStream m;
        roaddata::LoadWholeFile(name, m);
        LoadFromStream(m);
    } catch (...) {
        InitData();
    }
    return 1;
}

int TRppData::SaveToFile(const std::string& FileName) const {
    return roaddata::SaveBuiltImage(FileName.empty() ? GetDefaultFileName() : FileName,
                                    [this](TStream& m) { SaveToStream(m); })
               ? 1
               : 0;
}

bool TRppData::NeedSaveToFile(const std::string& FileName) const {
    try {
        TRppData other;
        other.LoadFromFile(FileName);
        return !SameMstFile(other);
    } catch (...) {
        return true;
    }
}

void TRppData::LoadFromStream(TStream& S) {
    char header[36];
    S.ReadBuffer(header, sizeof header);
    uint32_t ver = 0;
    ReadValue(S, ver);
    int32_t n = 0;
    ReadValue(S, n);
    CheckCount(S, n, sizeof(TTeskRPP_DATA));
    std::vector<TTeskRPP_DATA> data(static_cast<size_t>(n));
    if (n > 0)
        S.ReadBuffer(data.data(), int64_t(n) * int64_t(sizeof(TTeskRPP_DATA)));
    FDATA = std::move(data);
    FVer = ver;
    if (ver < 12) {
        const auto builtIn = BuiltInPapers();
        for (size_t i = 4; i < 6; ++i)
            if (IndexOf(&builtIn[i]) < 0)
                FDATA.push_back(builtIn[i]);
    }
}

void TRppData::SaveToStream(TStream& S) const {
    char header[36];
    StoreAnsiField(header, sizeof header, kRppHeader, 35);
    S.WriteBuffer(header, sizeof header);
    WriteValue(S, uint32_t(12));
    WriteValue(S, int32_t(FDATA.size()));
    if (!FDATA.empty())
        S.WriteBuffer(FDATA.data(), int64_t(FDATA.size() * sizeof(TTeskRPP_DATA)));
}

void TRppData::LoadFromFilefp(TStream& F) {
    int32_t len = 0;
    ReadValue(F, len);
    CheckCount(F, len, 1);
    TMemoryStream m;
    m.SetSize(len);
    if (len > 0)
        F.ReadBuffer(m.Memory(), len);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TRppData::SaveToFilefp(TStream& F) const {
    TMemoryStream m;
    SaveToStream(m);
    WriteValue(F, int32_t(m.Size()));
    F.WriteBuffer(m.Memory(), m.Size());
}

void TRppData::RppToPaperRect(int32_t Index, TDiskSetPaper& Paper, double& CX, double& CY) const {
    if (const TTeskRPP_DATA* d = Getdata2(Index))
        d->RppToPaperRect(Paper, CX, CY);
}

void TRppData::RppToPaperRect(int32_t Index, TDiskSetPaper& Paper) const {
    double cx = 0, cy = 0;
    RppToPaperRect(Index, Paper, cx, cy);
}

} // namespace kel
