// The mesh-area list stream (engine/tin/MeshArea.h): an Int32 count and one
// block per area polygon. Properties: loading either raises EReadError and
// keeps the list as it was, or gives areas that save and load back to the
// same bytes.
#include "core/base/Stream.h"
#include "engine/tin/MeshArea.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;

std::string Saved(const TDwaMeshAreaList& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (int n : {0, 1, 3}) {
        TDwaMeshAreaList l;
        for (int i = 0; i < n; ++i) {
            TDwaMeshAreaItem& a = l[l.Add()];
            for (int k = 0; k <= i + 3; ++k)
                a.Points().push_back(TPointX(k, k * i, 0.5 * k));
        }
        out.push_back(Saved(l));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream m;
    m.WriteBuffer(data, static_cast<int64_t>(size));
    m.SetPosition(0);
    TDwaMeshAreaList l;
    l.Add();
    try {
        l.LoadFromStream(m);
    } catch (const EReadError&) {
        KEL_FUZZ_CHECK(l.Count() == 1 && l[0].Count() == 0);
        return 0;
    }
    const std::string first = Saved(l);
    TMemoryStream a;
    a.WriteBuffer(first.data(), static_cast<int64_t>(first.size()));
    a.SetPosition(0);
    TDwaMeshAreaList back;
    back.LoadFromStream(a);
    KEL_FUZZ_CHECK(Saved(back) == first);
    return 0;
}
