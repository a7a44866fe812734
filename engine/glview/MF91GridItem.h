#pragma once
// The row object of the display element dialog: a surface of the mesh
// list or a soil layer (whose attributes are those of its mesh 0) through
// one set of properties.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/tin/SurfaceList.h"

namespace kel {

class TMF91GridItem {
public:
    TMF91GridItem(TDwaSurfAttr* AAttr, TDwaDelaunayList* ASoil, int AIndex)
        : FAttr(AAttr), FSoil(ASoil), FIndex(AIndex) {}
    std::string Name() const;
    void SetName(const std::string& v);
    std::string Desc() const;
    const std::vector<std::string>* AlignmentRefs() const;
    std::string MaterialUpper() const;
    std::string MaterialLower() const;
    bool Visible() const;
    void SetVisible(bool v);
    double BulkingFactorL() const;
    void SetBulkingFactorL(double v);
    std::int32_t Color() const;
    void SetColor(std::int32_t v);
    bool IsSoil() const { return FSoil && !FAttr; }
    int Index() const { return FIndex; }

private:
    TDwaSurfAttr* A() const;
    TDwaSurfAttr* FAttr;
    TDwaDelaunayList* FSoil;
    int FIndex;
};

} // namespace kel
