// Earthwork definitions (viewer/earthwork): the TAOEarth stream with its
// strip, curb, rohai, tier-list and end blocks and the wall record. What
// loads saves, and that loads and saves to the same bytes; the section
// lines and the blend run on whatever was taken.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "viewer/earthwork/AOEarth.h"

namespace {

using namespace kel;

std::vector<uint8_t> Bytes(const TAOEarth& e) {
    TMemoryStream ms;
    e.SaveToStream(ms);
    return ms.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TAOEarth e;
    TMemoryStream s(data, size);
    try {
        e.LoadFromStream(s);
    } catch (const EKelError&) {
        return 0;
    }
    std::vector<uint8_t> gen = Bytes(e);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TMemoryStream in(gen.data(), gen.size());
        TAOEarth back;
        back.LoadFromStream(in);
        std::vector<uint8_t> next = Bytes(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
    (void)e.Name();
    TMakePolyline line;
    if (e.ERSlpList().Count() < 64) {
        e.MakeNrKdnLine(1, line);
        try {
            e.MakeLine(1.5, 0, 3, true, nkNori, line);
        } catch (const EListError&) {
            // Two rows with a repeat index outside them.
        }
        e.MakeAscLine(-2, 1, line);
        TAOEarth other, blend;
        other.InitData(mkKiri);
        bool sep = false;
        blend.SetDataDaikeiEx(e, other, 0, 20, 5, sep);
        blend.SetDataDaikeiEx(other, e, 0, 0, 0, sep);
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    for (std::int32_t k : {mkMori, mkKiri, mkFlat}) {
        TAOEarth e;
        e.InitData(k);
        e.Hogo().Name = "保護路肩";
        e.Hogo().ASC().Data()->IsASC = k == mkKiri;
        e.ERSlpList()[e.ERSlpList().Add()].InitData(k);
        e.EndOfEarth().Data()->IsEndOfEarth = k == mkMori;
        const std::vector<uint8_t> b = Bytes(e);
        out.emplace_back(b.begin(), b.end());
    }
}

} // namespace kel::fuzz
