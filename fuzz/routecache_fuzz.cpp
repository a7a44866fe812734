// Route-cache data of viewer/routecache: the ramp record file (.AR1) and the
// station-line stream (a TA20MAIN frame followed by a TA20Data frame).
// Whatever is read stays within the bytes; a record that reads whole saves
// to bytes that settle after one more load and save.
#include "core/base/Stream.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkRecords.h"
#include "fuzz/FuzzSupport.h"
#include "viewer/routecache/A20Data.h"
#include "viewer/routecache/TeskAR1.h"

#include <cstring>

namespace {

using namespace kel;
using Bytes = std::vector<std::uint8_t>;

void FakeMaster(TRmpMstData& m) {
    m.SetCount(2);
    std::memset(m.GetBlock(0), 0, 2 * sizeof(TTeskRMP_MST_BLOCK));
    m.GetBlock(1)->comment[0] = 'B';
}

Bytes SaveAR1(TTeskAR1& r) {
    TMemoryStream ms;
    r.SaveToStream(ms);
    return ms.Bytes();
}

bool LoadAR1(const Bytes& b, TTeskAR1& r) {
    TMemoryStream ms(b);
    try {
        r.LoadFromStream(ms);
        return true;
    } catch (const EKelError&) {
        return false;
    }
}

void CheckAR1(const std::uint8_t* data, std::size_t size) {
    TTeskAR1 r;
    if (!LoadAR1(Bytes(data, data + size), r)) {
        // A damaged file keeps complete or empty blocks.
        KEL_FUZZ_CHECK(!r.JsfBLOCK || r.JsfBLOCK->nn == 0 || r.JsfBLOCK->Data);
        KEL_FUZZ_CHECK(!r.OfkBLOCK || r.OfkBLOCK->nn == 0 || r.OfkBLOCK->AREA);
        return;
    }
    KEL_FUZZ_CHECK(r.AR1HDATA.NOSEH[0].nn >= 0 && r.AR1HDATA.NOSEH[0].nn <= 20);
    KEL_FUZZ_CHECK(r.Nose[1].ParaData.nn >= 0 && r.Nose[1].ParaData.nn <= 10);
    const Bytes once = SaveAR1(r);
    TTeskAR1 a;
    KEL_FUZZ_CHECK(LoadAR1(once, a));
    const Bytes twice = SaveAR1(a);
    TTeskAR1 b;
    KEL_FUZZ_CHECK(LoadAR1(twice, b));
    KEL_FUZZ_CHECK(SaveAR1(b) == twice);
    a.ReverseSta(0, 100);
    a.ShiftSta(0, 10);
}

Bytes SaveA20(const TA20MAIN& m, const TA20Data& d) {
    TMemoryStream ms;
    m.SaveToStreamEx(ms);
    d.SaveToStreamEx(ms);
    return ms.Bytes();
}

bool LoadA20(const Bytes& b, TA20MAIN& m, TA20Data& d) {
    TMemoryStream ms(b);
    try {
        m.LoadFromStreamEx(ms);
        d.LoadFromStreamEx(ms);
        return true;
    } catch (const EKelError&) {
        return false;
    }
}

void CheckA20(const std::uint8_t* data, std::size_t size) {
    TA20MAIN m;
    TA20Data d(&m);
    if (!LoadA20(Bytes(data, data + size), m, d))
        return;
    const Bytes once = SaveA20(m, d);
    TA20MAIN m2;
    TA20Data d2(&m2);
    KEL_FUZZ_CHECK(LoadA20(once, m2, d2));
    const Bytes twice = SaveA20(m2, d2);
    TA20MAIN m3;
    TA20Data d3(&m3);
    KEL_FUZZ_CHECK(LoadA20(twice, m3, d3));
    KEL_FUZZ_CHECK(SaveA20(m3, d3) == twice);
    // The data stays usable: lookups, optimisation, registration.
    d3.FStaLineList.GetData(5.0);
    d3.FStaLineList.MakeIndex();
    for (int i = 0; i < d3.FStaLineList.Count(); ++i) {
        m3.GroupNoList().Add(&d3.FStaLineList.Get(i)->FTextList);
        TPointX a, b;
        d3.FStaLineList.Get(i)->GetExLine(0, a, b);
    }
    d3.optimization();
    m3.A20ExtLineList().optimization();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const TRampMasterLoader old = SetRampMasterLoader(FakeMaster);
    (void)old;
    if (data[0] & 1)
        CheckA20(data + 1, size - 1);
    else
        CheckAR1(data + 1, size - 1);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    SetRampMasterLoader(FakeMaster);
    auto put = [&](char tag, const Bytes& b) {
        out.push_back(std::string(1, tag) + std::string(b.begin(), b.end()));
    };
    {
        TTeskAR1 r;
        r.InitData();
        r.JsfBLOCK.reset(new TTeskJSF_BLOCK{});
        TTeskJSF_BLOCK j{};
        TTeskJSF_DATA pts[2] = {};
        pts[1].sta = 100;
        pts[1].hyoko = 1;
        j.nn = 2;
        j.Data = pts;
        TeskJSF_BLOCK_CopyBlock(j, *r.JsfBLOCK);
        r.AR1HDATA.NOSEH[0].nn = 2;
        r.Nose[0].ParaData.nn = 1;
        r.NoseNorimen[1] = 1;
        put('\0', SaveAR1(r));
        TTeskAR1 empty;
        put('\0', SaveAR1(empty));
    }
    {
        TA20MAIN m;
        TA20Data d(&m);
        m.FGenFiles = {"a"};
        TA20ExtLineDATA* e = m.A20ExtLineList().Add();
        e->_FPointList.AddPoint(0, 0, 1);
        e->_FPointList.AddPoint(2, 0, 1);
        e->AddPXDATA(&m, e->_FPointList);
        d.FExtData.SetCount(1);
        for (double s : {10.0, 20.0}) {
            TA20StaLineData* l = d.FStaLineList.GetData(s);
            l->SetData(0, TPointD(s, 0), 0);
            l->SetData(2, TPointD(s, 4), 0);
            l->SetClPoint(TPointX(s, 0, 5));
            l->AddPoint(1, TPointX(s, 3, 4.9), 0, 3, 16, 1);
            l->AddExPoint(0, TPointX(s, -6, 0));
            l->MakeFukuin(&m);
            l->AddTextSlp(&m, 0, TPointX(s, 0, 0), TPointX(s, 3, 0), 0, 2.0);
        }
        put('\1', SaveA20(m, d));
    }
}

} // namespace kel::fuzz
