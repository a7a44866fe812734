// Route-cache data of viewer/routecache: the ramp record file (.AR1), the
// station-line stream (a TA20MAIN frame followed by a TA20Data frame) and the
// route list's name index. Whatever is read stays within the bytes; a record
// read, whole or damaged, saves to bytes that load and save to themselves.
#include "core/base/Stream.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkRecords.h"
#include "fuzz/FuzzSupport.h"
#include "viewer/routecache/A20Data.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskAraCache.h"

#include <cstring>
#include <string>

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
    }
    // Whole or damaged, the record opens as what it is (the file reader
    // hands a damaged one out too): saved and read again it saves to the
    // same bytes, and its zebra widths are usable.
    KEL_FUZZ_CHECK(r.AR1HDATA.NOSEH[0].nn >= 0 && r.AR1HDATA.NOSEH[0].nn <= 20);
    KEL_FUZZ_CHECK(r.Nose[1].ParaData.nn >= 0 && r.Nose[1].ParaData.nn <= 10);
    for (const TNoseZebra_Rec& z : r.Zebra)
        KEL_FUZZ_CHECK(z.wd0 != 0 && z.wd1 != 0 && z.wd2 != 0 && z.wd3 != 0 && z.wd4 != 0);
    const Bytes once = SaveAR1(r);
    TTeskAR1 a;
    KEL_FUZZ_CHECK(LoadAR1(once, a));
    KEL_FUZZ_CHECK(SaveAR1(a) == once);
    a.ReverseSta(0, 100);
    a.ShiftSta(0, 10);
}

// The route list's name index against a linear scan of the same names
// (letters A to Z fold to a to z, every other byte stays).
void CheckNames(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    TTeskAraCacheList l;
    std::vector<std::string> model;
    auto fold = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        return s;
    };
    auto linear = [&](const std::string& q) {
        const std::string f = fold(q);
        for (size_t i = 0; i < model.size(); ++i)
            if (fold(model[i]) == f)
                return static_cast<int>(i);
        return -1;
    };
    for (int step = 0; step < 400 && !in.Empty(); ++step) {
        const std::uint8_t op = in.Byte() % 8;
        if (op == 6 && model.size() > 1) {
            const int from = static_cast<int>(in.Range(0, static_cast<std::int64_t>(model.size()) - 1));
            const int to = static_cast<int>(in.Range(0, static_cast<std::int64_t>(model.size()) - 1));
            l.Move(from, to);
            std::string m = model[static_cast<size_t>(from)];
            model.erase(model.begin() + from);
            model.insert(model.begin() + to, m);
            continue;
        }
        if (op == 7 && step % 16 == 15) {
            l.ClearItems();
            model.clear();
            continue;
        }
        std::string name = in.Bytes(300);
        if (!model.empty() && (op & 1)) // a name held, letters in another case
            name = model[name.size() % model.size()] + (op & 2 ? "" : "x");
        for (size_t i = 0; i < name.size(); i += 3)
            if ((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= 'A' && name[i] <= 'Z'))
                name[i] = static_cast<char>(name[i] ^ 0x20);
        const bool add = op != 5;
        const int want = linear(name);
        const int got = l.IndexOfName(name, add);
        if (want >= 0)
            KEL_FUZZ_CHECK(got == want);
        else if (add && !name.empty()) {
            KEL_FUZZ_CHECK(got == static_cast<int>(model.size()));
            model.push_back(name);
        } else
            KEL_FUZZ_CHECK(got == -1);
        KEL_FUZZ_CHECK(l.Count() == static_cast<int>(model.size()));
    }
    for (size_t i = 0; i < model.size(); ++i)
        KEL_FUZZ_CHECK(l.IndexOfName(model[i], false) == linear(model[i]));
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
    KEL_FUZZ_CHECK(SaveA20(m2, d2) == once);
    TA20MAIN m3;
    TA20Data d3(&m3);
    KEL_FUZZ_CHECK(LoadA20(once, m3, d3));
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
    switch (data[0] % 3) {
    case 0:
        CheckAR1(data + 1, size - 1);
        break;
    case 1:
        CheckA20(data + 1, size - 1);
        break;
    default:
        CheckNames(data + 1, size - 1);
        break;
    }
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
    {
        // Route names that fill several lines of the name index, asked again
        // in another case.
        fuzz::SeedWriter w;
        w.Byte(2);
        for (int i = 0; i < 12; ++i) {
            w.Byte(0).Bytes("/project/roads/Route" + std::to_string(i) + "/main-line-alignment.ARA", 300);
            w.Byte(3).Bytes(std::string(static_cast<size_t>(i), 'a'), 300);
        }
        w.Byte(6).Put<std::uint32_t>(11).Put<std::uint32_t>(0);
        w.Byte(5).Bytes("/PROJECT/ROADS/ROUTE3/MAIN-LINE-ALIGNMENT.ARA", 300);
        out.push_back(w.Str());
    }
}

} // namespace kel::fuzz
