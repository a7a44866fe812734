#pragma once
// Ground and earth-volume data of the cross-section earthwork model: per
// station the existing-ground and soil-layer lines of the cross-section
// with one common soil-layer list, and per station the fill and cut areas
// and lines from which earth volumes are summed.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TGenkyou;

class TOrvODNGLDosoData {
public:
    const std::string& Name() const noexcept { return FName; }
    void SetName(const std::string& v) { FName = v; }
    double Fact() const noexcept { return FFact; }
    void SetFact(double v) noexcept { FFact = v; }
    std::int32_t DataIndex() const noexcept { return FDataIndex; }
    void Assign(const TOrvODNGLDosoData& S) {
        FName = S.FName;
        FFact = S.FFact;
        FDataIndex = S.FDataIndex;
    }

private:
    friend class TOrvODNGLDosoList;
    std::string FName;
    double FFact = 0;
    std::int32_t FDataIndex = -1;
};

// Layer 0 is the existing-ground line, layers 1.. soil-layer boundaries.
class TOrvODNGLDosoList {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // EListError outside the list.
    TOrvODNGLDosoData& Items(int idx) const;
    int Add(const std::string& AName, double AFact);
    void Insert(int idx, const std::string& AName, double AFact);
    void Delete(int idx);
    void Clear() { FList.clear(); }
    // The name, or "現況線" / "土層線%d" when it is empty.
    std::string GetDosoName(int idx) const;
    // The factor, 1.0 for 0.
    double GetDosoFact(int idx) const;
    void MakeIndex();
    void Assign(const TOrvODNGLDosoList& ASrc);
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

private:
    std::vector<std::unique_ptr<TOrvODNGLDosoData>> FList;
};

// The lines of one station; stored X = route offset + Hanare.
class TOrvODNGLData {
public:
    TOrvODNGLData();
    bool IsAuto() const noexcept { return FIsAuto; }
    void SetIsAuto(bool v) noexcept { FIsAuto = v; }
    double Sta() const noexcept { return FSta; }
    void SetSta(double v) noexcept { FSta = v; }
    double Hanare() const noexcept { return FHanare; }
    void SetHanare(double v) noexcept { FHanare = v; }
    const std::string& Name() const noexcept { return FName; }
    void SetName(const std::string& v) { FName = v; }
    TPolylineList& Polylist() noexcept { return FPolyList; }
    const TPolylineList& Polylist() const noexcept { return FPolyList; }
    int Count() const noexcept { return FPolyList.Count(); }
    TMakePolyline& GetPoly(int nDoso) const { return FPolyList.Items(nDoso); }
    bool IsAutoPoly() const;

    void Clear();
    // Layer nDoso in route offsets, optionally extended 1000 m level at
    // both ends.
    void GrdPoly(int nDoso, TMakePolyline& APoly, bool IsExtend) const;
    // The existing-ground line in route offsets, kept by the entry.
    TMakePolyline& GrdPoly();
    // 99999.0 where no segment spans the offset.
    double CalcElevation(double HanareX) const;
    int AdjustPolyCount(int n);
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

private:
    bool FIsAuto = true;
    double FSta = 0;
    double FHanare = 0;
    std::string FName;
    TPolylineList FPolyList;
    std::unique_ptr<TMakePolyline> FDmyPoly;
};

class TOrvODNGLList {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TOrvODNGLData& Items(int idx) const;
    int Add(std::unique_ptr<TOrvODNGLData> d);
    void Insert(int idx, std::unique_ptr<TOrvODNGLData> d);
    void Delete(int idx);
    void Clear() { FList.clear(); }
    bool IndexOf(double ASta, int& nIdx) const { return IndexOf2(ASta, 1e-8, nIdx); }
    bool IndexOf2(double ASta, double dEps, int& nIdx) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

private:
    std::vector<std::unique_ptr<TOrvODNGLData>> FList;
};

class TOrvODNGrdData {
public:
    TOrvODNGrdData();
    TOrvODNGrdData(const TOrvODNGrdData&) = delete;
    TOrvODNGrdData& operator=(const TOrvODNGrdData&) = delete;

    TOrvODNGLDosoList& Doso() noexcept { return FDoso; }
    const TOrvODNGLDosoList& Doso() const noexcept { return FDoso; }
    TOrvODNGLList& List() noexcept { return FList; }
    int DosoCount() const noexcept { return FDoso.Count(); }
    int Count() const noexcept { return FList.Count(); }
    std::string DosoName(int idx) const { return FDoso.GetDosoName(idx); }
    double DosoFact(int idx) const { return FDoso.GetDosoFact(idx); }
    void SetDosoName(int idx, const std::string& v) { FDoso.Items(idx).SetName(v); }
    void SetDosoFact(int idx, double v) { FDoso.Items(idx).SetFact(v); }
    TOrvODNGLData& Items(int idx) const { return FList.Items(idx); }

    // One unnamed layer, no stations.
    void InitData();
    void Clear();
    int AddDoso(const std::string& AName, double AFact);
    void InsDoso(int nIdx, const std::string& AName, double AFact);
    void DeleteDoso(int nIdx);
    void AdjustDoso();
    // Applies an edited copy (made with MakeIndex) of the layer list.
    void SetComDoso(const TOrvODNGLDosoList& ADoso);
    int AddSta(double ASta);
    void InsertSta(int Idx, double ASta);
    void DeleteSta(int Idx) { FList.Delete(Idx); }
    bool IndexOfSta(double ASta, int& nIdx) const { return FList.IndexOf(ASta, nIdx); }
    bool IndexOfSta2(double ASta, double dEps, int& nIdx) const { return FList.IndexOf2(ASta, dEps, nIdx); }
    // The first entry within 0.02, else IndexOfSta.
    bool IndexOfStaSima(double ASta, int& nIdx) const;
    void ReverseSta(double ssta, double esta) { FList.ReverseSta(ssta, esta); }
    void ShiftSta(double OldSta, double NewSta) { FList.ShiftSta(OldSta, NewSta); }
    void MakeOldGenkyou(TGenkyou& AGen) const;
    void SaveToOldGenkyou(const std::string& aFileName) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void Assign(const TOrvODNGrdData& Source);

private:
    std::unique_ptr<TOrvODNGLData> NewSta(double ASta) const;
    TOrvODNGLDosoList FDoso;
    TOrvODNGLList FList;
};

#pragma pack(push, 1)
struct TMatchLine_Rec {
    std::uint8_t IsEnabled = 0;
    double len = 0;
};
static_assert(sizeof(TMatchLine_Rec) == 9);
#pragma pack(pop)

class TOrvODNDryouData {
public:
    TOrvODNDryouData();
    double Sta() const noexcept { return FSta; }
    void SetSta(double v) noexcept { FSta = v; }
    TMatchLine_Rec* GetMatchLine(int lr) noexcept { return &FMatchLine[Side(lr)]; }
    const TMatchLine_Rec* GetMatchLine(int lr) const noexcept { return &FMatchLine[Side(lr)]; }
    double GetMLLen(int lr) const;
    TPolylineList& FillArea() noexcept { return FFillArea; }
    TPolylineList& FillLine(int lr) noexcept { return *FFillLine[Side(lr)]; }
    int CutCount() const noexcept { return static_cast<int>(FCutArea.size()); }
    // Grows the cut lists to at least n soil layers; the list of layer doso.
    TPolylineList& CutArea(int doso);
    TPolylineList& CutLine(int lr, int doso);
    TMakePolyline& OdnPoly() noexcept { return FOdnPoly; }
    TMakePolyline& NrLine(int lr) noexcept { return FNrLine[Side(lr)]; }
    TPolylineList& NrPoly(int lr) noexcept { return FNrPoly[Side(lr)]; }
    bool IsNone(int lr) const noexcept { return FIsNone[Side(lr)]; }
    void SetIsNone(int lr, bool v) noexcept { FIsNone[Side(lr)] = v; }

    double GetFillMenseki() const;
    double GetFillLen(int lr) const;
    double GetCutMenseki(int doso) const;
    double GetCutLen(int lr, int doso) const;
    double GetFillMensekiRnd() const;
    double GetFillLenRnd(int lr) const;
    double GetCutMensekiRnd(int doso) const;
    double GetCutLenRnd(int lr, int doso) const;
    bool GetIsEnabled() const;
    bool IsModified(const TOrvODNDryouData& AData) const;

    void Clear();
    void ClearDryou();
    void ClearPoly();
    void ClearNrLine(int Alr);
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void Assign(const TOrvODNDryouData& Source);

private:
    friend class TOrvODNDryouList;
    static std::size_t Side(int lr) noexcept { return lr != 0 ? 1 : 0; }
    double FSta = 0;
    std::array<TMatchLine_Rec, 2> FMatchLine{};
    TPolylineList FFillArea;
    std::array<std::unique_ptr<TPolylineList>, 2> FFillLine{std::make_unique<TPolylineList>(),
                                                            std::make_unique<TPolylineList>()};
    std::vector<std::unique_ptr<TPolylineList>> FCutArea;
    std::array<std::vector<std::unique_ptr<TPolylineList>>, 2> FCutLine;
    TMakePolyline FOdnPoly;
    std::array<bool, 2> FIsNone{false, false};
    std::array<TMakePolyline, 2> FNrLine;
    std::array<TPolylineList, 2> FNrPoly;
};

class TOrvODNDryouList {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TOrvODNDryouData& Items(int idx) const;
    int Add(double ASta);
    void Insert(int idx, double ASta);
    void Delete(int idx);
    void Clear() { FList.clear(); }
    bool IndexOf(double ASta, int& nIdx) const;
    bool IndexOfDryo(double ASta, double AEps, int& nIdx) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

private:
    std::vector<std::unique_ptr<TOrvODNDryouData>> FList;
};

} // namespace kel
