#pragma once
// The station height-check list of a running-speed study (TOfkVData): per
// station the profile height, the formation and ground heights on both
// sides, their differences, flags and two texts; for the list the check
// levels with their colours and the computed width chosen per width area.
#include "core/base/Stream.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// One station entry (element 0 left, 1 right).
struct TOfkVSubData {
    double Sta = 0;
    double JH = 0;
    double DD1[2]{};
    double FH[2]{};
    double GH[2]; // quiet NaN until a height is set
    double DH[2]{};
    int32_t HFLG[2]{};
    double XY[2]{};
    double XY1[4]{};
    int32_t kmFlg[2]{};
    std::string Text[2];
    TOfkVSubData();
};

// The quiet NaN (bit pattern FFF8000000000000) of ground heights not yet set.
double OfkVNoHeight();

class TOfkVData {
public:
    TOfkVData() { clear(); }
    void clear();

    int32_t Count() const { return int32_t(FList.size()); }
    void SetCount(int32_t n);
    TOfkVSubData* GetList(int Idx) { return &FList[size_t(Idx)]; }
    bool AddSta(double NewSta);
    void DeleteSta(int Idx);
    int32_t FindSta(double aSta) const;
    int32_t IndexOf(const TOfkVSubData* AData) const;
    void Exchange(int ix, int jx);
    void SortSta(bool BRev);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    double GetChkHeight(int kiriMori, int lr, int lv) const {
        return FChkHeight[size_t(kiriMori * 4 + lr * 2 + lv)];
    }
    void SetChkHeight(int kiriMori, int lr, int lv, double v) {
        FChkHeight[size_t(kiriMori * 4 + lr * 2 + lv)] = v;
    }
    int32_t GetChkColor(int lv) const { return FChkColor[size_t(lv)]; }
    void SetChkColor(int lv, int32_t v) { FChkColor[size_t(lv)] = v; }
    int32_t GetKMColor(int km) const { return FKMColor[size_t(km)]; }
    void SetKMColor(int km, int32_t v) { FKMColor[size_t(km)] = v; }
    int32_t SKETA() const { return FSKETA; }
    // -7 to -2 store 3.
    void SetSKETA(int32_t v) { FSKETA = (v >= -7 && v <= -2) ? 3 : v; }
    int32_t AreaCount() const { return int32_t(FFKIdx.size()); }
    void SetAreaCount(int32_t n);
    int32_t GetFKIdx(int lr, int AreaIdx) const;
    void SetFKIdx(int lr, int AreaIdx, int32_t Value);

    // A damaged image shows the reset notice and leaves the list cleared.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;

    bool FVisibled = false;
    bool FBChkOPT1 = true, FBChkOPT2 = true;
    double FDefPit = 0;

private:
    void ReadImage(TStream& S);
    std::vector<TOfkVSubData> FList;
    std::array<double, 8> FChkHeight{};
    std::array<int32_t, 2> FChkColor{};
    std::array<int32_t, 2> FKMColor{};
    int32_t FSKETA = 3;
    std::vector<std::array<int32_t, 2>> FFKIdx;
};

} // namespace kel
