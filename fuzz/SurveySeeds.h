#pragma once
// Survey data of the seeds shared by the targets reading survey files
// (engine/roaddata): named stations in two blocks, two control points (one
// with a description) and a block of two width stakes naming its drawing.
#include "engine/roaddata/AcpData.h"
#include "engine/roaddata/HabData.h"
#include "engine/roaddata/NinData.h"

namespace kel::fuzz {

inline void FillSeedNin(TNinData& nin) {
    nin.AddBlock("交差点");
    nin.AddData(0, "A", 100);
    nin.AddData(0, "B", 250.5);
    nin.AddBlock("橋");
    nin.AddData(1, "C", 30);
}

inline void FillSeedAcp(TACPData& acp) {
    acp.Add("基準点1", 100, 200, 10, 0, 0);
    acp.Add("P2", 150, 220, 0, 1, 2);
    acp.GetData(1).desc = "説明";
    acp.CgPoint_Name = "WidthStakePnts-1";
}

inline void FillSeedHab(THabData& hab) {
    hab.SetBlockCount(1);
    hab.SetBlockName(0, "幅杭");
    TINP r;
    r.sta = 20;
    r.dl = 5;
    r.dr = 6;
    r.name[0] = "L1";
    r.teki[1] = "摘要";
    hab.Block()[0].data = {r, r};
    hab.RefDOVFile = "plan.dov";
}

} // namespace kel::fuzz
