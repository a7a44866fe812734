// Slope data readers (viewer/slope): the .ANR slope definition of a route
// (TNorimen, every version and the oldest form) and the slope master
// NORIMEN.MST (TNoriMst). A refused input leaves what the reader held; a
// taken one saves, and that loads and saves to the same bytes. Every .ANR
// input is also packed as the files are and unpacked back whole.
#include "core/base/Stream.h"
#include "core/deflate/ZLibStream.h"
#include "fuzz/StreamFuzzSupport.h"
#include "viewer/slope/NoriMst.h"
#include "viewer/slope/Norimen.h"

#include <cstring>

namespace {

using namespace kel;

void FillHeld(TNorimen& n) {
    n.SetCount(1);
    n[0].Setsta(7);
    n[0].Setdansuu(0, 1);
    n[0].Getdata(0, 0)->noriG = 1.5;
    n.kukanDataLR().GetData(1).Add("held", 1, 2);
}

void CheckAnr(const std::uint8_t* data, std::size_t size) {
    TMemoryStream packed(data, size);
    TNorimen::PackStream(packed);
    UnpackZLib(packed);
    KEL_FUZZ_CHECK(packed.Size() == static_cast<std::int64_t>(size) &&
                   (size == 0 || std::memcmp(packed.Memory(), data, size) == 0));
    TNorimen n;
    FillHeld(n);
    if (!fuzz::LoadOrKeep(n, data, size))
        return;
    fuzz::CheckReloads(
        n, 2, [] { return TNorimen(); }, [&](TNorimen& back) { KEL_FUZZ_CHECK(back.Count() == n.Count()); });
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
    if (!fuzz::LoadOrKeep(m, data, size))
        return;
    fuzz::CheckReloads(
        m, 1, [] { return TNoriMst{TNoriMst::TBuiltIn{}}; }, [](TNoriMst&) {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::ByFirstBit(data, size, CheckAnr, CheckMst);
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TNorimen n;
    n.SetCount(2);
    for (int i = 0; i < 2; ++i) {
        TNoriHead& h = n[i];
        h.Setsta(20.0 * i);
        h.SetNoriMst(&n.NoriMst(), 0, 0);
        h.Setkouten(0, 1);
        h.NoriKeisan(0);
        TMakePolyline poly;
        poly.AddPoint(0, -3, 0);
        poly.AddPoint(2, -6, 0);
        poly.AddPoint(0, -6, 0);
        h.DryouData().KMLIST.Add(0, 1, poly.Points());
    }
    n.kukanData().Add("A", 1, 2);
    n.kukanDataLR().GetData(0).Add("B", 3, 4);
    n.KiriNo = 0;
    AddTaggedSeed(out, 0, SavedBytes(n));
    TNorimen empty;
    AddTaggedSeed(out, 0, SavedBytes(empty));
    TNoriMst m{TNoriMst::TBuiltIn{}};
    AddTaggedSeed(out, 1, SavedBytes(m));
}

} // namespace kel::fuzz
