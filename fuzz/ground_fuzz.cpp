// Existing-ground readers (engine/section): the .AGN stream of TGenkyou with
// its soil-layer block, and the cross-section drawing master TeskSECT.MST.
// A refused input leaves what the reader held; a taken one saves and loads
// back to the same bytes (what a reader repairs it holds repaired).
#include "core/base/Stream.h"
#include "engine/section/Genkyou.h"
#include "engine/section/SakuMst.h"
#include "fuzz/StreamFuzzSupport.h"

namespace {

using namespace kel;

void FillHeld(TGenkyou& g) {
    g.SetCount(1);
    g.Getdata(0).Setsta(5);
    g.Getdata(0).Data(0).Add(1, 2);
    g.SetDosouName(3, "held");
}

void CheckAgn(const std::uint8_t* data, std::size_t size) {
    TGenkyou g;
    FillHeld(g);
    if (!fuzz::LoadOrKeep(g, data, size))
        return;
    KEL_FUZZ_CHECK(g.DosouList().Count() == g.Count());
    fuzz::CheckReloads(
        g, 2, [] { return TGenkyou(); }, [&](TGenkyou& back) { KEL_FUZZ_CHECK(back.Count() == g.Count()); });
    // The operations run on whatever was taken.
    g.SortSta(true);
    g.UniqSta(true);
    g.PurgeData();
    for (int32_t i = 0; i < g.Count() && i < 8; ++i)
        (void)g.Getdata(i).CalcHyoko(0, 1.5);
}

std::vector<uint8_t> MstBytes(TM4_OP3_SakuMstHeader& h, TSakuMstLayers& l) {
    TMemoryStream ms;
    SaveSakuMstStream(ms, h, l);
    return ms.Bytes();
}

void CheckMst(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<TM4_OP3_SakuMstHeader> h;
    std::unique_ptr<TSakuMstLayers> l;
    TMemoryStream s(data, size);
    try {
        LoadSakuMstStream(s, h, l);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(h == nullptr && l == nullptr);
        return;
    }
    KEL_FUZZ_CHECK(h && l && size_t(h->Num()) == l->size());
    std::vector<uint8_t> gen = MstBytes(*h, *l);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TMemoryStream in(gen.data(), gen.size());
        std::unique_ptr<TM4_OP3_SakuMstHeader> h2;
        std::unique_ptr<TSakuMstLayers> l2;
        LoadSakuMstStream(in, h2, l2);
        KEL_FUZZ_CHECK(h2->Num() == h->Num());
        std::vector<uint8_t> next = MstBytes(*h2, *l2);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::ByFirstBit(data, size, CheckAgn, CheckMst);
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // A small ground of two sections with soil lines and a calculated soil entry.
    TGenkyou g;
    g.SetCount(2);
    for (int32_t i = 0; i < 2; ++i) {
        TGenKyou_Data& d = g.Getdata(i);
        d.Setsta(20.0 * i);
        d.Setstatype(i);
        d.SetMemo("メモ");
        d.Data(0).Add(-10, 5);
        d.Data(0).Add(0, 4);
        d.Data(0).Add(10, 6);
        d.Data(1).Add(-10, 3);
        d.Data(1).Add(10, 2);
        g.DosouList().Items(i).dSta = 20.0 * i;
    }
    g.SetDosouName(1, "砂");
    g.SetOffset(0, 1.5);
    g.DosouMode = 1;
    g.PreData().OudanApt = "ground.dov";
    TAowDosouData& e = g.DosouList().Items(0);
    e.IsCalced = true;
    e.GenLine().AddPoint(TPointX{5, -10, 0});
    e.GenLine().AddPoint(TPointX{6, 10, 0});
    TAowDosouLine& l = e.SoilLines().Items(e.SoilLines().AddLine());
    l.Upper = "現況地形";
    l.Lower = "砂";
    l.SoilLine().Assign(e.GenLine());
    TAowDosouLine& l2 = e.SoilLines().Items(e.SoilLines().AddLine());
    l2.Upper = "砂";
    l2.Lower = "粘土";
    l2.SoilLine().AddPoint(TPointX{2, -10, 0});
    l2.SoilLine().AddPoint(TPointX{2, 10, 0});
    e.MakeArea();
    TMakePolyline design;
    design.AddPoint(TPointX{3, -8, 0});
    design.AddPoint(TPointX{3, 8, 0});
    TPolylineList none;
    e.CalcDoryou(design, none, none);
    g.DosouList().AddStaAttr(0);
    AddTaggedSeed(out, '\0', SavedBytes(g));
    TGenkyou empty;
    AddTaggedSeed(out, '\0', SavedBytes(empty));

    // A master of two entries.
    std::unique_ptr<TM4_OP3_SakuMstHeader> h = std::make_unique<TM4_OP3_SakuMstHeader>();
    std::unique_ptr<TSakuMstLayers> layers = std::make_unique<TSakuMstLayers>();
    for (int32_t k = 1; k <= 2; ++k) {
        TM4_OP3_SakuMstData d{};
        TCSXFSetLAYERS t;
        InitSakuMstData(k, d, t);
        AddSakuMst(d, t, *h, *layers);
    }
    AddTaggedSeed(out, '\1', MstBytes(*h, *layers));
    // An old master: records only.
    TMemoryStream old;
    WriteValue(old, int32_t(44));
    WriteValue(old, int32_t(3));
    WriteValue(old, int32_t(1));
    WriteValue(old, int32_t(0));
    old.WriteBuffer(&h->data[0], sizeof h->data[0]);
    AddTaggedSeed(out, '\1', old.Bytes());
}

} // namespace kel::fuzz
