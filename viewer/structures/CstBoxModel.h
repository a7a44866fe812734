#pragma once
// Box section models: the frame section and foundation of a box culvert at
// its two ends, its top surface, and at each end the wall above the top
// slab and the two wing walls, from the ends, directions and skews the box
// culvert calculation stored in the culvert record.
#include "engine/drawing/MakePolyline.h"
#include "viewer/structures/Cst3D.h"

namespace kel {

class TCEBoxData;
class TCSTRouteData;

struct TBoxSection {
    double dSta = 0;
    TTeskXYD Xyd{};
    double dZ = 0;
    TMakePolyline PolyB, PolyKH, PolyX, PolyKHX, PolyBox;
    void Clear();
};

bool GetBoxSection(TBoxSection& ASect, double ASta, TCSTRouteData& ARoute, int nBox, int se);

class TBoxWingMDData {
public:
    void Init(const TStaList* AStaList, TCSTRouteData& ARoute, const TCEBoxData& ABox, TCEBox3D& ABox3D);
    bool MakeWing(int se);

private:
    const TStaList* FStaList = nullptr;
    TCSTRouteData* FRoute = nullptr;
    const TCEBoxData* FBox = nullptr;
    TCEBox3D* FBox3D = nullptr;
};

// Raises "GetBoxSection失敗" where an end section cannot be made.
void MakeBox3D(const TStaList* AStaList, TCSTRouteData& ARoute, int nBox, TCEBox3D& A3D);
void MakeBox3DList(const TStaList* AStaList, TCSTRouteData& ARoute, TCEBox3DList& AList);

} // namespace kel
