#pragma once
// Earthwork of one cross-section between a design line and the existing
// ground: the fill area (ground below the design line), the cut area split
// by soil layer (ground above the design line, layer by layer) and the
// pieces of the slope lines in fill and in each layer of cut. Coordinates
// are section coordinates: X the signed offset (negative to the left), Y
// the height.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

// How the design line ends where its outer continuation meets the ground:
// not at all, at the first crossing, at the last crossing.
enum TClipCrossEdge : uint8_t { cceNone, cceNear, cceFar };

class TOrvODNCalcDryou {
public:
    TOrvODNCalcDryou();
    ~TOrvODNCalcDryou();
    TOrvODNCalcDryou(const TOrvODNCalcDryou&) = delete;
    TOrvODNCalcDryou& operator=(const TOrvODNCalcDryou&) = delete;

    void Clear();
    void InitMatchLine();
    void SetMatchLine(int lr, bool IsEnabled, double Len);

    // Line 0 the ground surface, line d >= 1 the lower boundary of soil
    // layer d - 1, from the top down.
    TPolylineList& GrdList() noexcept { return FGrdList; }
    TMakePolyline& OdnFkLine() noexcept { return FOdnFkLine; }
    TMakePolyline& GetOdnNrLine(int lr) { return FOdnNrLine[Side(lr)]; }
    TPolylineList& GetNrLine(int lr) { return *FNrLine[Side(lr)]; }
    bool GetMLEnabled(int lr) const { return FMLEnabled[Side(lr)]; }
    double GetMLLen(int lr) const { return FMLLen[Side(lr)]; }

    TClipCrossEdge ClipKdn = cceFar;
    TClipCrossEdge ClipHogo = cceNear;
    bool IsCalc() const noexcept { return FIsCalc; }

    const TPolylineList& FillArea() const noexcept { return FFillArea; }
    const TPolylineList& GetFillLine(int lr) const { return *FFillLine[Side(lr)]; }
    // EListError for a layer outside 0 .. ground line count - 1.
    const TPolylineList& GetCutArea(int Doso) const;
    const TPolylineList& GetCutLen(int lr, int Doso) const;
    int CutAreaCount() const noexcept { return static_cast<int>(FCutArea.size()); }

    // With the design slope lines, match lines and ending rules.
    bool Calc();
    // The formation line alone.
    bool CalcPoly();

private:
    static int Side(int lr);
    void ClearResult();
    void MakeGrdLines(TPolylineList& AGrd) const;
    void ClipOdnLineGrd(TMakePolyline& D, const TMakePolyline& AGround) const;
    bool Run(TMakePolyline D, bool AHaveExtent, double ATop, double ABottom, const TPolylineList& AGrd);

    TPolylineList FGrdList{true};
    TMakePolyline FOdnFkLine;
    TMakePolyline FOdnNrLine[2];
    std::unique_ptr<TPolylineList> FNrLine[2];
    bool FMLEnabled[2] = {false, false};
    double FMLLen[2] = {0, 0};
    bool FIsCalc = false;
    TPolylineList FFillArea{true};
    std::unique_ptr<TPolylineList> FFillLine[2];
    std::vector<std::unique_ptr<TPolylineList>> FCutArea;
    std::vector<std::unique_ptr<TPolylineList>> FCutLine[2];
};

// Plan area of a ring (shoelace, differences from the first point).
double SectionArea(const TMakePolyline& ARing);

} // namespace kel
