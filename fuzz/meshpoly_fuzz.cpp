// Slope-mesh area polylines (viewer/earthwork AOMesh.h): the list stream of
// an Int32 count and one block per polyline with its points, colours, layer,
// line number and mount-up settings. Properties: a refused stream raises
// EReadError and leaves the list as it was; a taken one saves, and that
// loads and saves to the same bytes; copies and the area queries run on it.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"
#include "viewer/earthwork/AOMesh.h"

namespace {

using namespace kel;

std::vector<uint8_t> Bytes(const TAOMeshPolylineList& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return m.Bytes();
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (int n : {0, 1, 3}) {
        TAOMeshPolylineList l;
        for (int i = 0; i < n; ++i) {
            TAOMeshPolyline& p = l.AddItem();
            for (int k = 0; k <= i + 3; ++k)
                p.Points().push_back(TPointX(k, k * i, 0.5 * k));
            p.Color1 = i;
            p.MtupFlg = i == 1;
            p.LayerNo = i + 2;
        }
        const std::vector<uint8_t> b = Bytes(l);
        out.emplace_back(b.begin(), b.end());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TAOMeshPolylineList l;
    l.AddItem().Points().push_back(TPointX(1, 2, 3));
    const std::vector<uint8_t> before = Bytes(l);
    TMemoryStream s(data, size);
    try {
        l.LoadFromStream(s);
    } catch (const EReadError&) {
        KEL_FUZZ_CHECK(fuzz::SameBytes(Bytes(l), before));
        return 0;
    }
    std::vector<uint8_t> gen = Bytes(l);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TMemoryStream in(gen.data(), gen.size());
        TAOMeshPolylineList back;
        back.LoadFromStream(in);
        std::vector<uint8_t> next = Bytes(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
    TAOMeshPolylineList copy;
    l.AssignTo(copy);
    KEL_FUZZ_CHECK(fuzz::SameBytes(Bytes(copy), gen));
    if (l.Count() > 0 && l.Items(0).Count() < 4096) {
        (void)l.PolyInPolygonAllPnt(&l.Items(0), true);
        (void)l.PolyInPolygonRadius(&l.Items(0));
        (void)l.Items(0).PolyInPolygon(&l.Last());
    }
    l.SortA();
    return 0;
}
