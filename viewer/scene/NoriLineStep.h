#pragma once
// The slope step of a route whose slopes come from its slope offset lines:
// per area and earth kind the slope faces and berms of both sides between
// consecutive used blocks of each side's offset-line set (blocks 7t, 7t + 1
// and a closing last block), coloured by tier, kind and steepness, with
// their edge polylines; and the plan outlines of the slope areas with the
// road-side slope edge.
#include "viewer/scene/RDRoute.h"

#include <functional>
#include <utility>
#include <vector>

namespace kel {

class THeiData;
class TJsfData;
class TStaList;
struct TRDCrolor;
struct TTeskSYU;

struct TNoriLineSource {
    TTeskSYU* Syu = nullptr;
    // The offset lines and their planned heights of each side (either nil:
    // no faces on that side).
    const THeiData* Hei[2] = {nullptr, nullptr};
    TJsfData* Jsf[2] = {nullptr, nullptr};
    // The slope section ranges of each side (start, end): no slopes there.
    const std::vector<std::pair<double, double>>* Sections[2] = {nullptr, nullptr};
    // Whether a station lies in a nose range of side lr.
    std::function<bool(int lr, double Sta)> InNose;
    bool FillGap = false;
    bool NewForm = true;
    const TRDCrolor* ColorSet = nullptr;
    TRDGetMstProc MstGetter;
};

// The used block indices of an offset-line set of Count blocks: those whose
// index mod 7 is 0 or 1, and the last one when its index mod 7 is 6.
std::vector<int> NoriUsedBlocks(int Count);

// The two models of one area and earth kind made anew over the stations of
// StaList (duplicates within 1e-8 skipped).
void MakeNoriLineModel(bool Cut, const TStaList& StaList, const TNoriLineSource& Src, TNoriModelPair& Pair);

// The plan outlines of the slope areas of one side's offset lines Hei (with
// heights Jsf) over the stations of StaList into Areas (merged along shared
// edges); the line of block 0 beside block 1 goes to Edge.
void MakeNoriLineAreas(const std::vector<double>& Stas, int lr, const TNoriLineSource& Src, THeiData& Hei,
                       TJsfData& Jsf, TPolylineList& Areas, TMakePolyline& Edge);

// The route's steps: cut or fill of area Area, and the slope areas of the
// route over StaList (nothing without slope data).
void MakeNoriModel(TRDRoute& Route, bool Cut, int Area, const TStaList& StaList);
void MakeNoriAreas(TRDRoute& Route, const TStaList& StaList);

} // namespace kel
