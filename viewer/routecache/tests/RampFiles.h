#pragma once
// A main line and a ramp on disk, as the design programs write them: each
// route's alignment, width and profile files, and the ramp's record with a
// nose at its start on the main line.
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <cstring>
#include <string>

namespace kel::test {

// The road's route Y to the left of the x axis written beside File: the
// alignment, Blocks copies of its width block and its profile block; false
// when a file is not written.
inline bool WriteRouteFiles(RoadFixture& road, const std::string& File, double Y, int Blocks) {
    road.ara.GetData(0)->y1 = road.ara.GetData(0)->y2 = Y;
    road.ara.GetData(1)->y1 = road.ara.GetData(1)->y2 = Y;
    bool ok = TeskSYU_WriteFile(File, road.ara.Memory());
    TOfkData d;
    d.SetBlockCount(Blocks);
    for (int i = 0; i < Blocks; ++i)
        Assign(*d.GetBlocks(i), *road.Ofk());
    ok = d.SaveToFile(File) && ok;
    TJsfData j;
    j.SetBlockCount(1);
    TeskJSF_BLOCK_CopyBlock(*road.Jsf(), j.Block()[0]);
    return j.SaveToFile(File) && ok;
}

// A ramp record (initialised) with a nose at its start on MainFile: the
// branch point at station 100, the nose point at station 300, 5 from the
// main line's centre; no nose at the end.
inline void SetStartNose(TTeskAR1& a, const std::string& MainFile) {
    a.InitData();
    TTeskNOSE& n = a.Nose[0];
    n.Mode1 = 0;
    std::strncpy(n.SyuFile, MainFile.c_str(), sizeof n.SyuFile - 1);
    n.NoseData.TypeK = 0;
    n.NoseData.BpSta = 100;
    n.NoseData.BpXD = 100;
    n.NoseData.BpYD = 10;
    n.NoseData.NpSta = 300;
    n.NoseData.NpXR = 300;
    n.NoseData.NpYR = 10;
    n.NoseData.NpXD = 300;
    n.NoseData.NpYD = 5;
    n.NoseData.NpDistC = 5;
    a.Nose[1].Mode1 = 1;
}

} // namespace kel::test
