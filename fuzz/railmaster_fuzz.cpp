// The railway masters (engine/rail): the clearance-limit master KelRWK.MST,
// the track-centre master KelRWL.MST and the dimension master KelRWD.MST, of
// every version. A refused input leaves the master as it was; a taken one
// saves, and that loads and saves to the same bytes, with a current index
// inside the entries.
#include "core/base/Stream.h"
#include "engine/rail/ZimDMst.h"
#include "engine/rail/ZimLim.h"
#include "engine/rail/ZimTcl.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace kel;

template <class M> std::vector<uint8_t> Bytes(M& m) {
    TMemoryStream ms;
    m.SaveToStream(ms);
    return ms.Bytes();
}

template <class M, class Make, class Check>
void CheckMaster(const std::uint8_t* data, std::size_t size, Make make, Check check) {
    auto m = make();
    const std::vector<uint8_t> held = Bytes(*m);
    TMemoryStream s(data, size);
    try {
        m->LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Bytes(*m) == held);
        return;
    }
    check(*m);
    std::vector<uint8_t> gen = Bytes(*m);
    for (int cycle = 0; cycle < 2; ++cycle) {
        auto back = make();
        TMemoryStream in(gen.data(), gen.size());
        back->LoadFromStream(in);
        check(*back);
        std::vector<uint8_t> next = Bytes(*back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
}

void CheckLim(const std::uint8_t* data, std::size_t size) {
    CheckMaster<TZimLimKMst>(
        data, size, [] { return std::make_unique<TZimLimKMst>(); },
        [](TZimLimKMst& m) {
            KEL_FUZZ_CHECK(m.VER() == 102);
            for (int rt = 0; rt < 7; ++rt)
                for (int i = 0; i < m.GetList(rt)->Count() && i < 4; ++i) {
                    TZimLimData& d = m.GetList(rt)->GetItems(i);
                    try {
                        (void)d.GetKenHB();
                        (void)d.GetKenHT();
                        (void)d.GetKenWA();
                    } catch (const EKelError&) {
                    }
                }
        });
}

void CheckTcl(const std::uint8_t* data, std::size_t size) {
    CheckMaster<TZimTclMst>(
        data, size, [] { return std::make_unique<TZimTclMst>(); },
        [](TZimTclMst& m) {
            KEL_FUZZ_CHECK(m.Count() == 0 ? m.CurIndex() == -1
                                          : (m.CurIndex() >= 0 && m.CurIndex() < m.Count()));
            if (m.Count() > 0)
                (void)m.CurData().GetTcl(1, 100, 100, 10, 90, 1067, false);
        });
}

void CheckDMst(const std::uint8_t* data, std::size_t size) {
    CheckMaster<TZimDMst>(
        data, size, [] { return std::make_unique<TZimDMst>(false); },
        [](TZimDMst& m) {
            KEL_FUZZ_CHECK(m.Count() == 0 ? m.CurIndex() == -1
                                          : (m.CurIndex() >= 0 && m.CurIndex() < m.Count()));
            KEL_FUZZ_CHECK(m.VER() == 200);
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        CheckLim(data + 1, size - 1);
        break;
    case 1:
        CheckTcl(data + 1, size - 1);
        break;
    default:
        CheckDMst(data + 1, size - 1);
        break;
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    auto add = [&](char tag, const std::vector<uint8_t>& b) {
        std::string s(1, tag);
        s.append(b.begin(), b.end());
        out.push_back(std::move(s));
    };
    TZimLimKMst lim;
    lim.GetList(2)->Add("高速");
    add(0, Bytes(lim));
    // A version 100 clearance master: three lists only.
    {
        TMemoryStream ms;
        WriteValue(ms, uint32_t(100));
        for (int i = 0; i < 3; ++i)
            lim.GetList(i)->SaveToStream(ms);
        add(0, ms.Bytes());
    }
    TZimTclMst tcl;
    add(1, Bytes(tcl));
    TZimDMst dm(false);
    dm.Add(true);
    dm.SetCurIndex(1);
    add(2, Bytes(dm));
    // The old layout of the dimension master.
    {
        TMemoryStream ms;
        WriteValue(ms, uint32_t(150));
        TZimDMst_Rec rec{};
        ms.WriteBuffer(&rec, sizeof(rec));
        WriteValue(ms, int32_t(1));
        WriteReserved(ms, 512);
        WriteString(ms, std::string("旧"));
        dm.GetItems(0).RailInfo().SaveToStream(ms);
        dm.GetItems(0).RailLim().SaveToStream(ms);
        dm.GetItems(0).RailTcl().SaveToStream(ms);
        add(2, ms.Bytes());
    }
}

} // namespace kel::fuzz
