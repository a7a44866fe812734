#pragma once
// The running-speed vehicle master "TeskAJT.MST" (TAJTMST) and its vehicle
// record TTeskAJTMST_DATA, which also carries the speed-grade model: the
// tractive force per gear, the running resistance, the balance speed, the
// distance a speed change needs and the speed at the end of a grade section.
//
// Units: speeds km/h, grades per cent (uphill positive), forces kgf per
// tonne, distances metres.
#include "core/base/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TTeskAJTMST_DATA {
    char name[20];
    double PS;       // power-to-weight ratio, PS per tonne
    double GIA[6];   // top speed of each gear, lowest first; 0: no such gear
    double eta[6];   // transmission efficiency of each gear
    double lamuda;   // air-resistance coefficient
    double S;        // frontal area (m2)
    double Mu;       // rolling-resistance coefficient
    double W;        // weight (t)
    int32_t tkeisan; // 0 the goods-vehicle torque curve, else the passenger-car curve

    // The 160 bytes field by field.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream) const;

    // Tractive force per tonne in gear k at speed v (0 for a gear out of
    // range or one without top speed or efficiency).
    double SToruku(int32_t k, double v) const;
    // Running resistance per tonne on grade i at speed v.
    double STeikou(double i, double v) const;
    // The speed at which force and resistance balance in gear k on grade i,
    // kept within the gear's speed range.
    double STorukuV(int32_t k, double i) const;
    // One step of the speed change at v on grade i: the trend (1 accelerates,
    // 0 settled, -1 decelerates), the gear, the speed the step ends at and its
    // length.
    int32_t SupDown(double i, double v, int32_t& k, double& vnext, double& s) const;
    // Distance in gear k on grade i from speed va to vb (closed form).
    double SKyori(int32_t k, double i, double va, double vb) const;
    // Distance from va to vb across gear changes (or to where the speed settles).
    double SKyori2(double i, double va, double vb) const;
    // Speed at the end of a section of length L on grade i entered at ve,
    // never above vmax; d is the distance covered while the speed changed.
    double SKoubaiZU(double ve, double i, double L, double vmax, double& d) const;

    // Trend at speed v on grade i and the gear it applies to.
    int32_t GetSpeedTrend(double i, double v, int32_t& k) const;
    // The speed between va and vb at which the distance in gear k reaches L.
    double FindSpeedAtDistance(int32_t k, double i, double va, double vb, double L) const;
};
#pragma pack(pop)
static_assert(sizeof(TTeskAJTMST_DATA) == 160);

// The step loops end after this many steps even when incomplete vehicle
// data keep them from settling; the answer is what was reached.
inline constexpr int kSpeedStepLimit = 64;
inline constexpr int kBisectionLimit = 200;

class TAJTMST {
public:
    // Title "**登坂車線・車両マスタ**", then the master file (or the built-in vehicles).
    TAJTMST();
    // Without reading any file: the title and no vehicle (for readers that fill it).
    struct NoLoad {};
    explicit TAJTMST(NoLoad);
    virtual ~TAJTMST() = default;

    static std::string GetAjtMstFile();
    // 1 when the file existed (also when its content was bad and the
    // built-in vehicles replaced it), 0 when it is missing.
    int LoadFromFile(const std::string& FileName = {});
    // Never raises: a bad stream gives the built-in vehicles.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream) const;
    int SaveToFile(const std::string& FileName = {}) const;
    bool NeedSave(const std::string& FileName = {}) const;

    int32_t nn() const { return int32_t(FData.size()); }
    void SetNn(int32_t n);
    // Record min(Index, n - 1); the master must hold a vehicle.
    TTeskAJTMST_DATA* GetData(int32_t Index);
    std::string GetName(int32_t Index) const;
    std::string GetNamePS(int32_t Index) const;
    int32_t GetNameList(std::vector<std::string>& Strings) const;
    void SetName(int32_t Index, const std::string& Name);
    void SetData(int32_t Index, const TTeskAJTMST_DATA& Rec);
    int32_t Add();
    void Delete(int32_t Index);
    int32_t GetSelectData(int32_t Index);
    int32_t GetEqualIndex(const TAJTMST& Mst, int32_t Index) const;
    // Count and vehicles (not the title and speeds).
    void AssignTo(TAJTMST& Dest) const;
    void SetDefaultData();

    std::string Title() const;
    double Fv1 = 0, Fv2 = 0;

private:
    char FTitle[30]{};
    std::vector<TTeskAJTMST_DATA> FData;
};

} // namespace kel
