// Grid settings streams of mesh files (engine/gis DMCalc.h). Properties:
// reading never raises; every value lies in its range; what was read saves
// 22 bytes that read back to the same record.
#include "engine/gis/DMCalc.h"
#include "fuzz/FuzzSupport.h"

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    kel::TDMCalc_Rec r;
    r.AxisOrg = 12;
    r.DMFlg = true;
    r.TileImg = kel::TTileImg::GSITEST;
    r.XYAXISMode = 1;
    kel::TMemoryStream m;
    r.SaveToStream(m);
    out.emplace_back(m.Bytes().begin(), m.Bytes().end());
    out.emplace_back(m.Bytes().begin(), m.Bytes().end() - 1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kel::TMemoryStream in(data, size);
    kel::TDMCalc_Rec r;
    r.LoadFromStream(in);
    KEL_FUZZ_CHECK(r.DMLv <= kel::DM500 && r.GeoMode <= 2 && r.XYAXISMode <= 2);
    KEL_FUZZ_CHECK(static_cast<int>(r.TileImg) >= 0 && r.TileImg <= kel::TTileImg::GSITEST);
    kel::TMemoryStream out;
    r.SaveToStream(out);
    KEL_FUZZ_CHECK(out.Size() == 22);
    out.SetPosition(0);
    kel::TDMCalc_Rec back;
    back.LoadFromStream(out);
    kel::TMemoryStream again;
    back.SaveToStream(again);
    KEL_FUZZ_CHECK(again.Bytes() == out.Bytes());
    return 0;
}
