#pragma once
// Cross-fall tables (superelevation by radius band) with the 25 built-in
// tables of the road standards, the run-off length table by change of
// cross-fall, and the design-speed tables of the transitions.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;

// By the standard-speed position of a design-speed index (20, 30, 40, 50,
// 60, 80, 100, 120 km/h; 25 km/h takes the 30 column, 35 km/h the 40).
double StdTransitionLength(int kmhIdx);
int WideningRunoffRate(int kmhIdx);
int CrossfallRunoffRate(int kmhIdx);

class TSlpData {
public:
    struct TSlpDefData {
        int Level;
        int ID;
        const char* Name;
        const char* Data;
    };

    TSlpData() { Clear(); }
    explicit TSlpData(const TSlpDefData& def);
    void Clear();

    const std::string& Text() const { return FText; }
    int Level() const { return FLevel; }
    int ID() const { return FID; }
    int GetData(int Index) const;
    void SetData(int Index, int Value);
    double GetExtentSlp(double dR, bool Is15) const;
    int GetLimitR(bool Is15) const;

    // One framed block: class name, text, level, identifier, 13 values.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void Assign(const TSlpData& Source);
    bool SameData(const TSlpData& aData) const;

private:
    void WriteContent(TStream& S) const;
    void ReadContent(TStream& S);

    std::string FText;
    std::int32_t FLevel = 0;
    std::int32_t FID = 0;
    std::array<std::int32_t, 13> FData{};
};

class TSlpList {
public:
    TSlpList(); // the 25 built-in tables
    int Count() const { return static_cast<int>(FList.size()); }
    TSlpData* Get(int index) const { return FList.at(static_cast<size_t>(index)).get(); }
    void Put(int index, std::unique_ptr<TSlpData> Value) {
        FList.at(static_cast<size_t>(index)) = std::move(Value);
    }
    void Clear() { FList.clear(); }
    TSlpData* SercID(int ID) const;
    // The table of a road: class list index rsFlg (nullptr outside the
    // list), design-speed index, forest road or not.
    TSlpData* SercID(int rsFlg, int kmhIDx, bool IsRin) const;

private:
    std::vector<std::unique_ptr<TSlpData>> FList;
};

// Run-off lengths by change of cross-fall (0.25 % steps).
struct TTeskWR36DATA {
    std::int32_t Fnn = 0;
    std::int32_t Rate = 0;
    double FukuB = 0;
    std::vector<double> dSlp;
    std::vector<double> LenCalc;
    std::vector<double> LenInput;
    std::vector<double> LenRate;

    void InitData(int aKmIdx);
    void SetTableCount(int a);
    void CalcLenCalc(int idx);
    void CalcLen(int idx);
    void CalcRate(int idx);
    double GetLen(double di) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    bool isSameData(const TTeskWR36DATA& aData) const;
    void Assign(const TTeskWR36DATA& Source);
};

} // namespace kel
