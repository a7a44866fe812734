#include "engine/roaddata/RmpMst.h"

#include "core/base/FileCache.h"
#include "engine/roaddata/internal/MasterFields.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <cstring>

namespace kel {

using roaddata::CheckCount;
using roaddata::StoreAnsiField;

namespace {

const char* const kRmpHeader = "[ランプ設計マスターファイル]";
const char* const kRampName = "設計条件(ランプ)";
const char* const kCheckName = "設計条件(縦断検討)";
const char* const kNewName = "新規";

struct SpeedRow {
    double v, crest, sag, len, grade, comp;
    double radii[10];
};

const double kSteps[10] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1.5};

#define R0                                                                                                   \
    { 280, 330, 380, 450, 540, 670, 870, 1240, 2100, 2100 }
#define R3                                                                                                   \
    { 140, 180, 220, 270, 330, 420, 560, 800, 1370, 1370 }
#define R4                                                                                                   \
    { 90, 120, 160, 200, 240, 310, 410, 590, 1000, 1000 }
#define R5                                                                                                   \
    { 50, 70, 90, 130, 160, 210, 280, 400, 600, 600 }
const SpeedRow kRamp[9] = {
    {120, 11000, 4000, 100, 4.0, 11.0, R0}, {100, 6500, 3000, 85, 4.0, 11.0, R0},
    {80, 3000, 2000, 70, 4.0, 11.0, R0},    {60, 1400, 1000, 50, 5.0, 11.0, R3},
    {50, 800, 700, 40, 5.5, 11.5, R4},      {40, 450, 450, 35, 6.0, 11.5, R5},
    {35, 350, 350, 30, 6.5, 12.0, R5},      {30, 250, 250, 25, 7.0, 12.0, R5},
    {25, 200, 200, 15, 7.5, 12.0, R5},
};
#define C7                                                                                                   \
    { 15, 15, 20, 30, 40, 50, 70, 100, 200, 200 }
const SpeedRow kCheck[9] = {
    {120, 11000, 4000, 100, 2.0, 10.0, R0},
    {100, 6500, 3000, 85, 3.0, 10.0, R0},
    {80, 3000, 2000, 70, 4.0, 10.5, {280, 330, 380, 450, 540, 670, 870, 1240, 3500, 3500}},
    {60, 1400, 1000, 50, 5.0, 10.5, {150, 190, 230, 270, 330, 420, 560, 800, 2000, 2000}},
    {50, 800, 700, 40, 6.0, 11.5, {100, 130, 160, 200, 240, 310, 410, 590, 1300, 1300}},
    {40, 450, 450, 35, 7.0, 11.5, {65, 80, 100, 130, 160, 210, 280, 400, 800, 800}},
    {30, 250, 250, 25, 8.0, 11.5, {30, 30, 40, 60, 80, 110, 150, 220, 500, 500}},
    {20, 100, 100, 20, 9.0, 11.5, C7},
    {0, 0, 0, 0, 9.0, 11.5, C7},
};
#undef R0
#undef R3
#undef R4
#undef R5
#undef C7

TTeskRMP_MST_BLOCK MakeBlock(const SpeedRow (&rows)[9]) {
    TTeskRMP_MST_BLOCK b;
    std::memset(&b, 0, sizeof b);
    for (int r = 0; r < 9; ++r) {
        const SpeedRow& s = rows[r];
        double* d = b.data[r];
        d[0] = s.v;
        d[1] = s.crest;
        d[2] = s.sag;
        d[3] = s.len;
        d[4] = s.grade;
        d[5] = s.comp;
        for (int j = 0; j < 10; ++j) {
            d[6 + j] = kSteps[j];
            d[16 + j] = s.radii[j];
        }
    }
    return b;
}

bool SameData(const TTeskRMP_MST_BLOCK& a, const TTeskRMP_MST_BLOCK& b) {
    return std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

} // namespace

TTeskRMP_MST_BLOCK TRmpMstData::MakeRampDefaultBlock() {
    return MakeBlock(kRamp);
}
TTeskRMP_MST_BLOCK TRmpMstData::MakeCheckDefaultBlock() {
    return MakeBlock(kCheck);
}

TRmpMstData::TRmpMstData() {
    StoreAnsiField(FComment, sizeof FComment, kRmpHeader, 39);
    SetDefaultData();
}

std::string TRmpMstData::GetRmpMstFile() {
    return GetMasterFolder() + "TeskRMP.MST";
}

void TRmpMstData::SetDefaultData() {
    FData.assign(2, TTeskRMP_MST_BLOCK{});
    FData[0] = MakeRampDefaultBlock();
    StoreAnsiField(FData[0].comment, 40, kRampName, 40);
    FData[1] = MakeCheckDefaultBlock();
    StoreAnsiField(FData[1].comment, 40, kCheckName, 40);
}

void TRmpMstData::SetRampDefault(int32_t Index) {
    if (!IsValidIndex(Index))
        return;
    FData[size_t(Index)] = MakeRampDefaultBlock();
    StoreAnsiField(FData[size_t(Index)].comment, 40, kNewName, 40);
}

void TRmpMstData::SetCheckDefault(int32_t Index) {
    if (!IsValidIndex(Index))
        return;
    FData[size_t(Index)] = MakeCheckDefaultBlock();
    StoreAnsiField(FData[size_t(Index)].comment, 40, kNewName, 40);
}

int32_t TRmpMstData::IndexOfData(const TTeskRMP_MST_BLOCK& Block) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (SameData(FData[size_t(i)], Block))
            return i;
    return -1;
}

static std::string MstName(const std::string& FileName, const std::string& Default) {
    return win::ChangeFileExt(FileName.empty() ? Default : FileName, ".MST");
}

bool TRmpMstData::LoadFromFile(const std::string& FileName) {
    const std::string name = MstName(FileName, GetRmpMstFile());
    if (!win::FileExists(name)) {
        SetDefaultData();
        return false;
    }
    TMemoryStream m;
    roaddata::LoadWholeFile(name, m);
    try {
        FData.clear();
        LoadFromStream(m);
        return true;
    } catch (const EKelError&) {
        SetDefaultData();
        return false;
    }
}

void TRmpMstData::LoadFromStream(TStream& St) {
    char comment[40];
    St.ReadBuffer(comment, sizeof comment);
    int32_t n = 0;
    ReadValue(St, n);
    CheckCount(St, n, sizeof(TTeskRMP_MST_BLOCK));
    std::vector<TTeskRMP_MST_BLOCK> data(size_t(n > 0 ? n : 0));
    if (n > 0)
        St.ReadBuffer(data.data(), int64_t(n) * int64_t(sizeof(TTeskRMP_MST_BLOCK)));
    // Sets whose speeds are all 0 take the ramp set's speeds.
    for (auto& b : data) {
        bool allZero = true;
        for (int r = 0; r < 9; ++r)
            allZero = allZero && b.data[r][0] == 0.0;
        if (allZero)
            for (int r = 0; r < 9; ++r)
                b.data[r][0] = kRamp[r].v;
    }
    std::memcpy(FComment, comment, sizeof FComment);
    FData = std::move(data);
    AddMissingCheckSet();
}

void TRmpMstData::AddMissingCheckSet() {
    const TTeskRMP_MST_BLOCK check = MakeCheckDefaultBlock();
    if (IndexOfData(check) < 0) {
        FData.push_back(check);
        StoreAnsiField(FData.back().comment, 40, kCheckName, 40);
    }
}

void TRmpMstData::SaveToStream(TStream& St) {
    const AnsiString h = ToAnsi(kRmpHeader);
    std::memcpy(FComment, h.view().data(), h.view().size());
    FComment[h.view().size()] = 0;
    St.WriteBuffer(FComment, sizeof FComment);
    WriteValue(St, int32_t(FData.size()));
    if (!FData.empty())
        St.WriteBuffer(FData.data(), int64_t(FData.size() * sizeof(TTeskRMP_MST_BLOCK)));
}

bool TRmpMstData::SaveToFile(const std::string& FileName) {
    return roaddata::SaveBuiltImage(MstName(FileName, GetRmpMstFile()),
                                    [this](TStream& m) { SaveToStream(m); });
}

bool TRmpMstData::Modified(const std::string& FileName) {
    const std::string name = MstName(FileName, GetRmpMstFile());
    if (!win::FileExists(name))
        return true;
    try {
        TMemoryStream file, own;
        file.LoadFromFile(name);
        SaveToStream(own);
        return file.Bytes() != own.Bytes();
    } catch (...) {
        return true;
    }
}

void TRmpMstData::SetCount(int32_t n) {
    if (n < 0)
        n = 0;
    if (n == Count())
        return;
    const int32_t old = Count();
    FData.resize(static_cast<size_t>(n));
    for (int32_t i = old; i < n; ++i)
        SetRampDefault(i);
}

void TRmpMstData::Delete(int32_t Index) {
    if (IsValidIndex(Index))
        FData.erase(FData.begin() + Index);
}

void TRmpMstData::Insert(int32_t Index) {
    if (!IsValidIndex(Index))
        return;
    FData.insert(FData.begin() + Index, TTeskRMP_MST_BLOCK{});
    SetRampDefault(Index);
}

void TRmpMstData::Copy(int32_t Src, int32_t Dst) {
    if (IsValidIndex(Src) && IsValidIndex(Dst))
        FData[size_t(Dst)] = FData[size_t(Src)];
}

std::string TRmpMstData::GetNames(int32_t Index) const {
    if (!IsValidIndex(Index))
        return {};
    return roaddata::FieldText(FData[size_t(Index)].comment, 40);
}

void TRmpMstData::SetNames(int32_t Index, const std::string& Name) {
    if (IsValidIndex(Index))
        StoreAnsiField(FData[size_t(Index)].comment, 40, Name, 40);
}

void TRmpMstData::GetList(std::vector<std::string>& Strings) const {
    Strings.clear();
    for (int32_t i = 0; i < Count(); ++i)
        Strings.push_back(GetNames(i));
}

void TRmpMstData::GetSokuList(std::vector<std::string>& Strings, int32_t Index) const {
    Strings.clear();
    if (!IsValidIndex(Index))
        return;
    for (int r = 0; r < 9; ++r)
        Strings.push_back(roaddata::ShortestNumberText(FData[size_t(Index)].data[r][0]));
}

int32_t TRmpMstData::SerchSoku(int32_t Index, double Speed) const {
    if (!IsValidIndex(Index))
        return 8;
    for (int r = 0; r < 9; ++r)
        if (Speed >= FData[size_t(Index)].data[r][0])
            return r;
    return 8;
}

int32_t TRmpMstData::GetSelectData(int32_t Index) {
    FData.clear();
    LoadFromFile();
    if (!IsValidIndex(Index))
        Index = 0;
    if (!FData.empty()) {
        TTeskRMP_MST_BLOCK keep = FData[size_t(Index)];
        FData.assign(1, keep);
    }
    return 0;
}

int32_t TRmpMstData::GetEqualIndex(const TRmpMstData& Mst, int32_t Index) const {
    if (!Mst.IsValidIndex(Index))
        return -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (std::memcmp(&FData[size_t(i)], &Mst.FData[size_t(Index)], sizeof(TTeskRMP_MST_BLOCK)) == 0)
            return i;
    return -1;
}

void TRmpMstData::AssignTo(TRmpMstData& Dest) const {
    Dest.FData = FData;
}

} // namespace kel
