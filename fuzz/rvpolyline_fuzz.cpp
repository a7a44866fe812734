// Boundary polyline lists in their stream form (engine/subeditors
// RvPolyline.h): a refused stream leaves the list as it was; a taken one
// holds no more points than its bytes carry, saves, and that loads and
// saves to the same bytes.
#include "core/base/Stream.h"
#include "engine/subeditors/RvPolyline.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;
using ListRef = TKelRef<IRvPolylineList>;

std::vector<std::uint8_t> Saved(IRvPolylineList* l) {
    TMemoryStream m;
    l->SaveToStream(m);
    return m.Bytes();
}

ListRef Held() {
    ListRef l = ListRef::Adopt(TRvPolylineList::Create());
    l->Add();
    l->GetItems(0)->Add(1, 2, 3);
    return l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ListRef l = Held();
    const std::vector<std::uint8_t> before = Saved(l.get());
    TMemoryStream in(data, size);
    try {
        l->LoadFormStream(in);
    } catch (const EReadError&) {
        KEL_FUZZ_CHECK(Saved(l.get()) == before);
        return 0;
    }
    KEL_FUZZ_CHECK(!l->GetModified());
    const std::vector<std::uint8_t> once = Saved(l.get());
    KEL_FUZZ_CHECK(once.size() <= size);
    ListRef again = ListRef::Adopt(TRvPolylineList::Create());
    TMemoryStream m(once.data(), once.size());
    again->LoadFormStream(m);
    KEL_FUZZ_CHECK(Saved(again.get()) == once);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    ListRef l = ListRef::Adopt(TRvPolylineList::Create());
    l->Add();
    l->Add();
    l->Add();
    for (int i = 0; i < 3; ++i)
        l->GetItems(0)->Add(i, -i, 0.5 * i);
    l->GetItems(2)->Add(1e300, -1e-300, 0);
    const std::vector<std::uint8_t> b = Saved(l.get());
    out.emplace_back(b.begin(), b.end());
    out.emplace_back(b.begin(), b.begin() + 40);
    out.emplace_back(4, '\0');
}

} // namespace kel::fuzz
