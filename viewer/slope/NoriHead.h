#pragma once
// A slope head: the slopes at one station of a route, per side the pattern
// (cut, fill or none), the tiers with their berms, the slope start, the
// master blocks it came from, the margin and the intersection state with
// the existing ground; with the head's earth-volume data.
#include "viewer/slope/NoriPolyline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TOrvPrec;
class TMakePolyline;
class TNoriMst;

// One tier with the berm after it (248 bytes, stored byte for byte).
// Cross-section coordinates: X height, Y offset (right positive).
struct TNoriData {
    double noriG = 0, noriH = 0, noriW = 0, noriHZ = 0, noriL = 0;
    double kodanW = 0, kodanH = 0;
    double noriX = 0, noriY = 0;
    double kodanX = 0, kodanY = 0;
    double KW[5] = {0, 0, 0, 0, 0};
    double KH[5] = {0, 0, 0, 0, 0};
    double KX[5] = {0, 0, 0, 0, 0};
    double KY[5] = {0, 0, 0, 0, 0};

    // All 31 values at the XY precision (of the shared precision when nil).
    void Round(const TOrvPrec* Prec = nullptr);
};
static_assert(sizeof(TNoriData) == 248);

// The version texts of the .ANR file (compared on 16 characters).
inline constexpr const char* kNoriVer207 = "Orv-Veld4 Ver2.07";
inline constexpr const char* kNoriVer600 = "Orv-Veld4 Ver6.00";
inline constexpr const char* kNoriVer1000 = "Orv-Veld4Ver10.00";
// Whether Ver names one of the three versions.
bool IsNoriVersion(const std::string& Ver);

class TNoriHead {
public:
    TNoriHead();
    TNoriHead(const TNoriHead& Other);
    TNoriHead& operator=(const TNoriHead& Other);
    ~TNoriHead();

    void clear();
    void Recalculation();

    double Shift() const noexcept { return FShift; }
    void SetShift(double v) noexcept { FShift = v; }
    double sta() const noexcept { return FSta; }
    void Setsta(double v) noexcept { FSta = v; }
    std::int32_t staType() const noexcept { return Fstatype; }
    void SetstaType(std::int32_t v) noexcept { Fstatype = v; }
    std::int32_t tag = 0;

    bool ValidStaType() const noexcept { return Fstatype >= 0 && Fstatype <= 5; }
    bool ValidStaType2() const noexcept { return Fstatype >= 0 && Fstatype <= 2; }
    bool IsBoundary() const noexcept { return Fstatype == 3 || Fstatype == 4; }
    bool IsBoundaryDummy() const noexcept { return Fstatype == 4 || Fstatype == 5; }
    bool IsNoneNori(int lr) const noexcept { return Fpata[lr] == 2; }

    std::int32_t Getdansuu(int lr) const noexcept { return Fdansuu[lr]; }
    // Grows the tier storage to the count rounded up to 16 (never shrinks).
    void Setdansuu(int lr, std::int32_t n);
    std::int32_t GetPata(int lr) const noexcept { return Fpata[lr]; }
    void SetPata(int lr, std::int32_t v) noexcept { Fpata[lr] = v; }
    std::int32_t Getkouten(int lr) const noexcept { return Fkouten[lr]; }
    void Setkouten(int lr, std::int32_t v) noexcept { Fkouten[lr] = v; }
    double GetOD(int lr) const noexcept { return FOD[lr]; }
    void SetOD(int lr, double v) noexcept { FOD[lr] = v; }
    double GetOH(int lr) const noexcept { return FOH[lr]; }
    void SetOH(int lr, double v) noexcept { FOH[lr] = v; }
    double GetYoyuu(int lr) const noexcept { return Fyoyuu[lr]; }
    void Setyoyuu(int lr, double v) noexcept { Fyoyuu[lr] = v; }
    std::int32_t GetAutoFlg(int lr) const noexcept { return FAutoFlg[lr]; }
    void SetAutoFlg(int lr, std::int32_t v) noexcept { FAutoFlg[lr] = v; }
    std::int32_t GetYoyuFlg(int lr) const noexcept { return FYoyuFlg[lr]; }
    void SetYoyuFlg(int lr, std::int32_t v) noexcept { FYoyuFlg[lr] = v; }
    std::int32_t GetmstPata(int lr, int k) const noexcept { return FmstPata[lr][k]; }
    void SetmstPata(int lr, int k, std::int32_t v) noexcept { FmstPata[lr][k] = v; }
    std::int16_t GetMstIdx(int lr, int k) const noexcept { return FMstIdx[lr][k]; }
    void SetMstIdx(int lr, int k, std::int16_t v) noexcept { FMstIdx[lr][k] = v; }

    TNoriData* Getdata(int lr, int idx) { return &Fdata[lr][static_cast<std::size_t>(idx)]; }
    const TNoriData* Getdata(int lr, int idx) const { return &Fdata[lr][static_cast<std::size_t>(idx)]; }
    void Setdata(int lr, int idx, const TNoriData& d) { Fdata[lr][static_cast<std::size_t>(idx)] = d; }
    const std::vector<TNoriData>& Getdata2(int lr) const { return Fdata[lr]; }
    void Setdata2(int lr, const std::vector<TNoriData>& d) { Fdata[lr] = d; }

    void Add(int lr);
    void Insert(int lr, int idx);
    void Delete(int lr, int idx);

    void NoriKeisan(int lr, int idx);
    void NoriKeisan(int lr);
    void KodanKeisan(int lr, int idx, double x, double y);
    void SetNoriMst(const TNoriMst* Mst, int lr, int k);

    std::unique_ptr<TMakePolyline> MakeNoriLine(int lr) const;
    std::unique_ptr<TNoriPolyline> MakeNoriLine_mode(int lr) const;

    std::string GetPataStr() const;
    std::string GetkouteStr(int lr) const;
    bool koutenErr() const noexcept;

    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta) noexcept { FSta += NewSta - OldSta; }

    TDryouData& DryouData() noexcept { return *FDryouData; }
    const TDryouData& DryouData() const noexcept { return *FDryouData; }

    // The head record (140 bytes, then the tiers of both sides).
    void SaveToStream(TStream& S) const;
    // Reads a head record of the form of version text Ver (empty: the oldest
    // form with 88-byte tiers). Counts beyond the bytes left and any short
    // read raise EReadError, the head then cleared.
    void LoadFromStream(TStream& S, const std::string& Ver);

private:
    void MergeTiers(int lr);

    double FShift = 0;
    std::int32_t Fdansuu[2] = {0, 0};
    std::vector<TNoriData> Fdata[2];
    std::int32_t Fpata[2] = {1, 1};
    std::int32_t Fkouten[2] = {0, 0};
    std::int32_t FmstPata[2][2] = {{0, 0}, {0, 0}};
    double FOD[2] = {0, 0}, FOH[2] = {0, 0};
    std::int32_t FAutoFlg[2] = {0, 0};
    double Fyoyuu[2] = {0, 0};
    double FSta = 0;
    std::int32_t Fstatype = 0;
    std::int16_t FMstIdx[2][2] = {{0, 0}, {0, 0}};
    std::unique_ptr<TDryouData> FDryouData;
    std::int32_t FYoyuFlg[2] = {0, 0};
};

} // namespace kel
