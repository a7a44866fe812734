// Structure files (.AST, viewer/structures CesData.h) of every version. A
// refused file leaves the held data as they were; a taken one holds no more
// items than its bytes carry, saves, and that loads and saves to the same
// bytes.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "viewer/structures/CesData.h"

#include <cstring>

namespace {

using namespace kel;

std::vector<uint8_t> Saved(const TCESData& d) {
    return d.SavedBytes();
}

void Sample(TCESData& d) {
    TCETnlData& t = d.TnlList().GetItems(d.TnlList().Add("T"));
    t.SetdSta1(100);
    t.SetdSta2(300);
    TCETnlData& c = d.TnlList().GetItems(d.TnlList().Add("C"));
    c.SetShapeType(tnlCube);
    c.SetdSta1(300);
    c.SetdSta2(400);
    TCEBrdData& b = d.BrdList().GetItems(d.BrdList().Add("B"));
    b.SetdSta1(500);
    b.SetdSta2(565);
    b.InitData(true, 2);
    TCEBoxData& x = d.BoxList().GetItems(d.BoxList().Add("X"));
    x.SetdSta1(140);
    x.SetdSta2(160);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TCESData d;
    Sample(d);
    const std::vector<uint8_t> held = Saved(d);
    TMemoryStream s(data, size);
    if (!d.LoadFromStream(s)) {
        KEL_FUZZ_CHECK(Saved(d) == held);
        return 0;
    }
    const std::size_t items = static_cast<std::size_t>(d.TnlCount() + d.BrdList().Count() + d.BoxCount());
    KEL_FUZZ_CHECK(items * 440 <= size);
    int piers = 0;
    for (int i = 0; i < d.BrdList().Count(); ++i)
        piers += d.BrdList().GetItems(i).PierList().Count();
    KEL_FUZZ_CHECK(static_cast<std::size_t>(piers) * 440 <= size);
    const std::vector<uint8_t> a = Saved(d);
    TMemoryStream again(a);
    TCESData e;
    KEL_FUZZ_CHECK(e.LoadFromStream(again));
    KEL_FUZZ_CHECK(Saved(e) == a);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    auto add = [&](const std::vector<uint8_t>& b) { out.emplace_back(b.begin(), b.end()); };
    TCESData d;
    add(Saved(d));
    Sample(d);
    add(Saved(d));
    auto cut = Saved(d);
    cut.resize(cut.size() / 2);
    add(cut);
    // A version-100 head without the automatic-setting record.
    auto old = Saved(TCESData());
    const std::int32_t v = 100;
    std::memcpy(old.data() + 47, &v, 4);
    old[51] = 0;
    add(old);
}

} // namespace kel::fuzz
