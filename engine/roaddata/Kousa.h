#pragma once
// The crossing list of a running-speed study (TKousa of TKousa_DATA) and its
// companions: the crossing file infos (TKousaInfos), the cross-section
// points of a crossing road (TRoadCross), the per-profile display flags
// (TJsfExData) and the parallel routes (TAJTParallelInfoList).
#include "core/base/Stream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// One crossing route.
class TKousa_DATA {
public:
    TKousa_DATA();
    std::string GetFileName() const;
    void SetFileName(const std::string& Name);
    std::string GetComment() const;
    void SetComment(const std::string& Text);
    int32_t JSFSelect() const { return FJSFSelect; }
    void SetJSFSelect(int32_t v) { FJSFSelect = v; }
    int32_t OfkSelect() const { return FOfkSelect; }
    void SetOfkSelect(int32_t v) { FOfkSelect = v; }

    int32_t Count() const { return int32_t(FZH.size()); }
    void SetCount(int32_t n);
    int32_t GetZH(int i) const { return FZH[size_t(i)]; }
    void SetZH(int i, int32_t v) { FZH[size_t(i)] = v; }
    int32_t GetBNO(int i) const { return FBNO[size_t(i)]; }
    void SetBNO(int i, int32_t v) { FBNO[size_t(i)] = v; }
    double GetSta(int i, int j) const { return FSta[size_t(i)][size_t(j)]; }
    void SetSta(int i, int j, double v) { FSta[size_t(i)][size_t(j)] = v; }
    double GetHH(int i, int j) const { return FHH[size_t(i)][size_t(j)]; }
    void SetHH(int i, int j, double v) { FHH[size_t(i)][size_t(j)] = v; }
    bool GetODFlg(int i) const { return FODFlg[size_t(i)] != 0; }
    void SetODFlg(int i, bool v) { FODFlg[size_t(i)] = v ? 1 : 0; }

    // Copy through the stream form (so only the stored fields travel).
    void AssignTo(TKousa_DATA& Dest) const;
    void SaveToStream(TStream& S) const;
    // Raises EReadError on a short stream; the item then stays as it was.
    void LoadFromStream(TStream& S);

private:
    char FileName[256]{};
    char comment[256]{};
    int32_t FJSFSelect = 0, FOfkSelect = 0;
    std::vector<int32_t> FZH, FBNO;
    std::vector<std::array<double, 2>> FSta, FHH;
    std::vector<uint8_t> FODFlg;
};

class TKousa {
public:
    int32_t nn() const { return int32_t(FData.size()); }
    void SetNn(int32_t n);
    TKousa_DATA* GetData(int i) { return FData[size_t(i)].get(); }
    const TKousa_DATA* GetData(int i) const { return FData[size_t(i)].get(); }
    // Replaces item i; the one it held is freed.
    void SetData(int i, std::unique_ptr<TKousa_DATA> Item) { FData[size_t(i)] = std::move(Item); }
    void SaveToStream(TStream& S) const;
    // Fresh read: on EReadError the list stays as it was.
    void LoadFromStream(TStream& S);

private:
    std::vector<std::unique_ptr<TKousa_DATA>> FData;
};

#pragma pack(push, 1)
// One crossing's info: two short strings (length byte and up to 255 bytes)
// and the two chosen blocks.
struct TKousaInfo {
    uint8_t FileName[256];
    uint8_t FileComment[256];
    int32_t JsfIndex;
    int32_t OfkIndex;
    std::string GetFileName() const;
    std::string GetFileComment() const;
    void SetFileName(const std::string& v);
    void SetFileComment(const std::string& v);
};
// One cross-section of a crossing road: outer pair 0 and 3, inner pair 1 and 2.
struct TCrossOfk {
    int32_t Count;
    double sta[4];
    double High[4];
    uint8_t flg[4];
};
#pragma pack(pop)
static_assert(sizeof(TKousaInfo) == 520);
static_assert(sizeof(TCrossOfk) == 72);

class TRoadCross {
public:
    int32_t Count() const { return int32_t(FItems.size()); }
    TCrossOfk* GetItem(int idx) { return FItems[size_t(idx)].get(); }
    void Clear() { FItems.clear(); }
    TCrossOfk* Last() { return FItems.back().get(); }
    // A record with Count 2 and flags 1 and 2 set.
    void Add();
    int32_t AddItem(const TCrossOfk& Rec);
    // Orders the outer and the inner pair by offset (idx < 0: the last record).
    void CalcSlope(int idx);

private:
    std::vector<std::unique_ptr<TCrossOfk>> FItems;
};

class TKousaInfos {
public:
    TKousaInfos() = default;
    void Clear();
    int32_t Count() const { return int32_t(FInfo.size()); }
    // The index of an info of that name (letter case ignored), or a new crossing.
    int32_t Add(const std::string& lpName, const std::string& lpCom, uint8_t nType);
    void Del(int nIndex);
    void SetFileName(int idx, const std::string& FName);
    std::string GetName(int idx) const { return FInfo[size_t(idx)].Name; }
    TKousaInfo* GetInfo(int idx) { return FInfo[size_t(idx)].Info.get(); }
    TKousa_DATA* GetData(int idx) { return FData[size_t(idx)].get(); }
    TRoadCross* GetItem(int idx) { return FList[size_t(idx)].get(); }
    uint8_t GetMSType(int i) const { return FMStype[size_t(i)]; }
    void SetMSType(int i, uint8_t v) { FMStype[size_t(i)] = v; }
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void SetKousaData(TKousa& lpKousa) const;
    // One info per entry of the list, in its order (also for a file named twice).
    void GetKousaData(const TKousa& lpKousa);

private:
    struct Item {
        std::string Name;
        std::unique_ptr<TKousaInfo> Info;
    };
    int32_t Append(const std::string& lpName, const std::string& lpCom, uint8_t nType);
    std::vector<uint8_t> FMStype;
    std::vector<Item> FInfo;
    std::vector<std::unique_ptr<TKousa_DATA>> FData;
    std::vector<std::unique_ptr<TRoadCross>> FList;
};

class TJsfExData {
public:
    int32_t Count() const { return int32_t(FFlg.size()); }
    // New flags 1, new colours 808080 hexadecimal.
    void SetCount(int32_t n);
    uint8_t Flg(int i) const { return FFlg[size_t(i)]; }
    void SetFlg(int i, uint8_t v) { FFlg[size_t(i)] = v; }
    int32_t Color(int i) const { return FColor[size_t(i)]; }
    void SetColor(int i, int32_t v) { FColor[size_t(i)] = v; }
    void SaveToStream(TStream& S) const;
    // Fresh read: on EReadError the data stay as they were.
    void LoadFromStream(TStream& S);

private:
    std::vector<uint8_t> FFlg;
    std::vector<int32_t> FColor;
};

enum TAJTParallelPlotMode : uint8_t { ppmFH, ppmGH, ppmFK };

class TAJTParallelInfoList;

class TAJTParallelInfoData {
    friend class TAJTParallelInfoList;

public:
    explicit TAJTParallelInfoData(TAJTParallelInfoList* Owner) : FOwner(Owner) { Clear(); }
    void Clear();
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& v);
    int32_t JsfIdx() const { return FJsfIdx; }
    void SetJsfIdx(int32_t v);
    int32_t OfkIdx() const { return FOfkIdx; }
    void SetOfkIdx(int32_t v);
    int32_t Area() const { return FArea; }
    void SetArea(int32_t v);
    int32_t Fk() const { return FFk; }
    void SetFk(int32_t v);
    TAJTParallelPlotMode PlotMode() const { return FPlotMode; }
    void SetPlotMode(TAJTParallelPlotMode v);
    int32_t PlotModeidx() const;
    void SetPlotModeidx(int32_t v);
    int32_t Color() const { return FColor; }
    void SetColor(int32_t v) { FColor = v; }
    uint32_t ColorRgb() const;
    bool IsCalc() const { return FisCalc; }
    void SetIsCalc(bool v) { FisCalc = v; }
    void ClearPoly() { FisCalc = false; }
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

private:
    TAJTParallelInfoList* FOwner;
    std::string FFileName;
    int32_t FJsfIdx = -1, FOfkIdx = -1, FArea = -1, FFk = -1;
    TAJTParallelPlotMode FPlotMode = ppmFH;
    int32_t FColor = 256;
    bool FisCalc = false;
};

class TAJTParallelInfoList {
public:
    TAJTParallelInfoList() { InitData(); }
    // Moving hands the routes over and points them at their new list.
    TAJTParallelInfoList(TAJTParallelInfoList&& o) noexcept;
    TAJTParallelInfoList& operator=(TAJTParallelInfoList&& o) noexcept;
    TAJTParallelInfoList(const TAJTParallelInfoList&) = delete;
    TAJTParallelInfoList& operator=(const TAJTParallelInfoList&) = delete;
    void InitData();
    int32_t Count() const { return int32_t(FItems.size()); }
    TAJTParallelInfoData* Items(int i) { return FItems[size_t(i)].get(); }
    int32_t ComColor() const { return FComColor; }
    uint32_t ComColorRgb() const;
    void SetComColorRgb(uint32_t Rgb);
    void ClearPoly();
    int32_t indexOfName(const std::string& AFileName) const;
    int32_t AddFileName(const std::string& AFileName);
    void SaveToStream(TStream& S) const;
    // Fresh read: on EReadError the list stays as it was.
    void LoadFromStream(TStream& S);

private:
    std::vector<std::unique_ptr<TAJTParallelInfoData>> FItems;
    int32_t FComColor = 0;
};

} // namespace kel
