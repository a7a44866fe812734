// Slope data readers (viewer/slope): the .ANR slope definition of a route
// (TNorimen, every version and the oldest form) and the slope master
// NORIMEN.MST (TNoriMst). A refused input leaves what the reader held; a
// taken one saves, and that loads and saves to the same bytes.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "viewer/slope/NoriMst.h"
#include "viewer/slope/Norimen.h"

namespace {

using namespace kel;

std::vector<uint8_t> Bytes(TNorimen& n) {
    TMemoryStream ms;
    n.SaveToStream(ms);
    return ms.Bytes();
}

std::vector<uint8_t> Bytes(TNoriMst& m) {
    TMemoryStream ms;
    m.SaveToStream(ms);
    return ms.Bytes();
}

void FillHeld(TNorimen& n) {
    n.SetCount(1);
    n[0].Setsta(7);
    n[0].Setdansuu(0, 1);
    n[0].Getdata(0, 0)->noriG = 1.5;
    n.kukanDataLR().GetData(1).Add("held", 1, 2);
}

void CheckAnr(const std::uint8_t* data, std::size_t size) {
    TNorimen n;
    FillHeld(n);
    const std::vector<uint8_t> held = Bytes(n);
    TMemoryStream s(data, size);
    try {
        n.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Bytes(n) == held);
        return;
    }
    std::vector<uint8_t> gen = Bytes(n);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TMemoryStream in(gen.data(), gen.size());
        TNorimen back;
        back.LoadFromStream(in);
        KEL_FUZZ_CHECK(back.Count() == n.Count());
        std::vector<uint8_t> next = Bytes(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
    // The operations run on whatever was taken.
    n.SortSta(true);
    n.UniqSta();
    for (int i = 0; i < n.Count() && i < 4; ++i) {
        for (int lr = 0; lr < 2; ++lr)
            (void)n.MakeNoriLine_mode(i, lr);
        n.NORINAGA_KEI(i);
    }
    n.DelNoriAll();
}

void CheckMst(const std::uint8_t* data, std::size_t size) {
    TNoriMst m{TNoriMst::TBuiltIn{}};
    const std::vector<uint8_t> held = Bytes(m);
    TMemoryStream s(data, size);
    try {
        m.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Bytes(m) == held);
        return;
    }
    std::vector<uint8_t> gen = Bytes(m);
    TMemoryStream in(gen.data(), gen.size());
    TNoriMst back{TNoriMst::TBuiltIn{}};
    back.LoadFromStream(in);
    KEL_FUZZ_CHECK(fuzz::SameBytes(Bytes(back), gen));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    if (data[0] & 1)
        CheckMst(data + 1, size - 1);
    else
        CheckAnr(data + 1, size - 1);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    auto add = [&](char tag, const std::vector<uint8_t>& b) {
        std::string s(1, tag);
        s.append(b.begin(), b.end());
        out.push_back(std::move(s));
    };
    TNorimen n;
    n.SetCount(2);
    for (int i = 0; i < 2; ++i) {
        TNoriHead& h = n[i];
        h.Setsta(20.0 * i);
        h.SetNoriMst(&n.NoriMst(), 0, 0);
        h.Setkouten(0, 1);
        h.NoriKeisan(0);
        auto poly = std::make_unique<TMakePolyline>();
        poly->AddPoint(0, -3, 0);
        poly->AddPoint(2, -6, 0);
        poly->AddPoint(0, -6, 0);
        h.DryouData().KMLIST[0][1].push_back(std::move(poly));
    }
    n.kukanData().Add("A", 1, 2);
    n.kukanDataLR().GetData(0).Add("B", 3, 4);
    n.KiriNo = 0;
    add(0, Bytes(n));
    TNorimen empty;
    add(0, Bytes(empty));
    TNoriMst m{TNoriMst::TBuiltIn{}};
    add(1, Bytes(m));
}

} // namespace kel::fuzz
