#pragma once
// The ground profile of a route (.AJB): the existing-ground line "縦断現況",
// the bearing-stratum line "支持層" and further soil-layer lines, each a
// TJBDItem of points (station, height, comment) with the settings of the
// ground-line calculation and the parameters of a surface built from it.
#include "core/base/Stream.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/roaddata/JoCalcModes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TOrvPrec;
class TJsfBlock;

#pragma pack(push, 1)
struct TTeskJBD_DATA {
    char comment[40];
    double sta;
    double jh;
};
#pragma pack(pop)
static_assert(sizeof(TTeskJBD_DATA) == 56);

class TCreateTinParam {
public:
    std::string DovFileName;
    std::string DovComment;
    double DistL = 15.0;
    double DistR = 15.0;

    void Clear();
    // Both texts become "<file name without folder and extension>-<data name>"
    // with the characters no file name may hold replaced by '_'.
    void InitParam(const std::string& ASrcFileName, const std::string& ADataName);
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
};

class TJBDItem {
public:
    TJBDItem();
    virtual ~TJBDItem() = default;
    TJBDItem(const TJBDItem&) = delete;
    TJBDItem& operator=(const TJBDItem&) = delete;

    // Resets the points and settings (SystemName, the diagram settings and
    // tag stay).
    virtual void Clear();
    // Everything the object holds (a TJBDData also its other lines).
    virtual void ResetAll() { Clear(); }
    void InitCreateTinParam(const std::string& ASrcFileName) {
        CreateTinParam.InitParam(ASrcFileName, DataName);
    }
    // Rounds every height to 5 decimals in place, then writes the image.
    virtual void SaveToStream(TStream& Stream);
    virtual void LoadFromStream(TStream& Stream);
    // Copy through the stream images of both sides' classes (an item reads
    // the main line of a TJBDData; a TJBDData gets the others empty from an item).
    void AssignTo(TJBDItem& Dest);
    // The points into a profile block (more than one point only).
    void AssignTo(TJsfBlock& Dest) const;

    // The extension is replaced by .AJB. A missing file answers false and
    // leaves the object; a damaged one answers false and leaves it cleared.
    bool LoadFromFile(const std::string& FileName);
    // Count 0 deletes the file.
    bool SaveToFile(const std::string& FileName);
    bool NeedSave(const std::string& FileName);

    int32_t Count() const { return int32_t(Data.size()); }
    int32_t jnn() const { return Count(); }
    void SetCount(int32_t Value);
    TTeskJBD_DATA& GetData(int idx) { return Data[size_t(idx)]; }
    TTeskJBD_DATA& First() { return Data.front(); }
    TTeskJBD_DATA& Last() { return Data.back(); }
    void Delete(int idx);
    bool InRange(double Sta) const;
    double MinH() const;
    double MaxH() const;
    std::pair<double, double> MinMaxSta() const;
    int BinarySearch(double ASta) const;
    int Indexof(double aSta, double Epsilon) const;
    double mjwKeisan(double sta) const;
    double TeskJBDFind(double sta) const { return mjwKeisan(sta); }
    std::vector<double> CalcHEx(double sta) const;
    double CalcH(double sta, bool continuation) const;
    void ClipData(double Ssta, double eSta);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    void Round(const TOrvPrec* ApsPrec);
    bool OptimizationData();
    // The points as (sta, jh, 0), leaving out heights beyond +-5000000.
    TMakePolyline MakePolyline() const;
    // Simplifies the line to the tolerance; stations and heights move down,
    // comments stay in their slots. Always true.
    bool Simply(double AEPS);
    bool DeleteDATAX(double minH, double maxH);

    bool PreSkipZero() const { return FPreSkipZero; }
    void SetPreSkipZero(bool v);
    TJO_CalcModes PreCalcModes() const { return FPreCalcModes; }
    void SetPreCalcModes(TJO_CalcModes v);

    char SystemName[16] = {};
    std::vector<TTeskJBD_DATA> Data;
    double Diagram_HorzZoom = 0;
    double Diagram_orgX = 0;
    std::string PreDovFile;
    double PreOffset = 0;
    bool PreIsGetPitch = true;
    int32_t tag = 0;
    std::string DataName;
    TCreateTinParam CreateTinParam;

protected:
    void SaveItem(TStream& Stream);
    void LoadItem(TStream& Stream);

private:
    bool FPreSkipZero = true;
    TJO_CalcModes FPreCalcModes{7};
};

class TJBDSoilList {
public:
    int Add();
    void Delete(int Idx);
    void Delete(TJBDItem* AItem);
    void Clear() { FItems.clear(); }
    void Exchange(int Idx1, int Idx2);
    int Count() const { return int(FItems.size()); }
    TJBDItem& Items(int Idx);
    auto begin() { return FItems.begin(); }
    auto end() { return FItems.end(); }
    virtual ~TJBDSoilList() = default;
    virtual void SaveToStream(TStream& Stream);
    virtual void LoadFromStream(TStream& Stream);

private:
    std::vector<std::unique_ptr<TJBDItem>> FItems;
};

class TJBDData : public TJBDItem {
public:
    TJBDData();
    void SaveToStream(TStream& Stream) override;
    void LoadFromStream(TStream& Stream) override;
    // The main line, the bearing stratum and the soil list together.
    void ResetAll() override;

    TJBDItem& BearingStratum() { return *FBearingStratum; }
    TJBDSoilList& SoilList() { return *FSoilList; }

private:
    std::unique_ptr<TJBDItem> FBearingStratum;
    std::unique_ptr<TJBDSoilList> FSoilList;
};

inline constexpr const char* kJbdMainName = "縦断現況";
inline constexpr const char* kJbdBearingName = "支持層";

} // namespace kel
