#pragma once
// The slope step of a route whose slopes come from its cross-section
// earthwork model: per area and earth direction the slope faces and berms
// of both sides between the sections rebuilt from the model's fixed slope
// lines, coloured by tier, kind and steepness, with their edge polylines,
// and the plan outlines of the slope areas with their toe lines.
#include "viewer/scene/RDRoute.h"

#include <cstdint>

namespace kel {

class TStaList;
class TStaRange;
class TOrvODNNRData;
class TTeskOdnNrCacheList;
class TTeskOdnNrCache;
struct TRDCrolor;

struct TNoriOdnSource {
    TTeskOdnNrCacheList* Caches = nullptr;
    TTeskOdnNrCache* Cache = nullptr; // the route's cache
    TOrvODNNRData* Model = nullptr;   // the route's model
    const TRDCrolor* ColorSet = nullptr;
    const TStaRange* Exclude = nullptr; // station ranges without slopes
    TRDGetMstProc MstGetter;
};

// The 13 base colours of a slope model from the colour set (index 1 from
// "保護路肩" for the earthwork model, else "横断現況").
void SetNoriColors(TKel3DModel& Model, const TRDCrolor* ColorSet, bool EarthworkModel);
// The route's colour set (its index, else the first; nil without any).
const TRDCrolor* NoriColorSet(const TRDRoute& Route);

// The face colour of a tier face or berm (1-based tier number Tier) of a
// cut or fill slope: 2 cut or 6 fill, +1 for a berm, +2 from the colour
// set's tier threshold on; 10 (cut) or 11 (fill) for a steep face.
std::int32_t NoriFaceColor(bool Cut, bool Berm, int Tier, bool Steep, const TRDCrolor* ColorSet);

// The two models of one area and earth direction (0 fill, 1 cut) made anew
// from the model's fixed heads over the stations of StaList; the outlines of
// the slope areas go to Areas, their toe lines to Toes and the bands along
// the toes inside the heads' slope intersection zones to InterLines.
void MakeNoriOdnModel(const TStaList& StaList, TNoriModelPair& Pair, std::int32_t EarthDir,
                      const TNoriOdnSource& Src, TPolylineList& Areas, TPolylineList& Toes,
                      TPolylineList* InterLines = nullptr);

// Fill, then cut, of area Area of the route over the area's build stations
// (nothing without a model).
void MakeNoriOdn(TRDRoute& Route, int Area, const TStaList& StaList);

} // namespace kel
