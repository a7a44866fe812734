#pragma once
// The running-speed study of a road profile (.AJT, TAjtData): the two data
// files it uses, control points with heights and margins, the speeds and
// station range, one-record copies of the chosen vehicle and design
// conditions, the crossing roads and the lists of the height checks, the
// profile display and the parallel routes.
#include "core/base/Stream.h"
#include "engine/roaddata/AjtMst.h"
#include "engine/roaddata/Kousa.h"
#include "engine/roaddata/OfkVData.h"
#include "engine/roaddata/RmpMst.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TTeskAJT_JCP {
    char name[20];
    double sta;
    int32_t hmode; // LongBool
    double h, hy, jiban, hyoko, keikaku;
    int32_t hantei; // LongBool
    double yoyu1, yoyu2;
    double Slope; // in memory only
};
struct TTeskAJT_JSF_Data {
    int32_t InpFlg;
    double sta, hh, koubai, VCL, VCR;
};
#pragma pack(pop)
static_assert(sizeof(TTeskAJT_JCP) == 100);
static_assert(sizeof(TTeskAJT_JSF_Data) == 44);
inline constexpr int kAjtJcpFileSize = 92;
inline constexpr int kAjtFixedSize = 710;

// A vertical-alignment case of older files.
struct TTeskAJT_JSF {
    char name[30]{};
    std::vector<TTeskAJT_JSF_Data> Data;
};

class TAjtData {
public:
    // The vehicle and the design conditions fresh from the master files.
    TAjtData();
    TAjtData(const TAjtData&) = delete;
    TAjtData& operator=(const TAjtData&) = delete;

    void clear();
    // False for an empty name, a missing file (the data stay) or a bad one
    // (the data are cleared).
    bool LoadFromFile(const std::string& FileName);
    // Reads into a fresh study and takes it over only when the whole read
    // succeeded; EReadError otherwise, the data as they were.
    void LoadFromStream(TStream& S);
    // Rebuilds the crossing list from the infos and drops the cases.
    void SaveToStream(TStream& S);
    bool SaveToFile(const std::string& FileName);
    void Assign(TAjtData& Source);
    // True when both images differ.
    bool CheckData(TAjtData& Dest);

    int32_t IndexOfJcp(const std::string& Name) const;
    void AddJcp(const std::string& Name, double Sta, double Z);
    void SortJcp();
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    std::string FileName1() const;
    void SetFileName1(const std::string& v);
    std::string FileName2() const;
    void SetFileName2(const std::string& v);

    int32_t JCPCount() const { return int32_t(JCP.size()); }
    int32_t zCaseNN() const { return int32_t(ZJSF.size()); }

    // The fixed part, as in the file from offset 0 to 709.
    char FFileName1[261]{};
    int32_t CheckCP = 0;
    char FFileName2[261]{};
    int32_t SekkeiFlg = 0;
    int32_t SekkeiIndex[5]{};
    double zKentouRosensta[2]{};
    double ZKentouSta[2]{};
    double ZKentouH[2]{};
    int32_t ZKentouVclFlg = 0;
    int32_t ZKentoukouFlg = 0;
    double SeikaPit = 20.0;
    int32_t SeikaFlg[10]{};
    int32_t SKIndex = 0;
    double SKSpeed[3]{80.0, 35.0, 80.0};
    int32_t SKflg1 = 0;
    double SKSta[2]{};

    std::vector<TTeskAJT_JCP> JCP;
    std::vector<TTeskAJT_JSF> ZJSF;
    TKousa KOUSA;
    TRmpMstData RMData;
    TAJTMST AJTMST;
    TKousaInfos KousaInfos;
    TJsfExData JsfEx;
    TOfkVData OfkVData;
    bool CalMode5 = true;
    TAJTParallelInfoList ParallelInfo;

private:
    void ReadFrom(TStream& S);
    void Swap(TAjtData& o);
};

} // namespace kel
