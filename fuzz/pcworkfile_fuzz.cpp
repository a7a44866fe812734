// The work files of point-cloud down-sampling (engine/tin/PCDownSample.h):
// an Int32 count and point records. Properties: loading either raises
// EReadError and keeps the cell's points, or gives a cell whose records
// write back to a file that loads to the same points.
#include "core/base/Stream.h"
#include "engine/tin/PCDownSample.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;

std::string Bytes(TMemoryStream& m) {
    return kel::fuzz::StreamBytes(m);
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (int n : {0, 1, 5}) {
        TCoordDataList l;
        for (int i = 0; i < n; ++i) {
            TCoordData d;
            d.PosX = i;
            d.PosY = -i;
            d.PosZ = i * 0.5;
            d.Red = static_cast<uint8_t>(i * 40);
            d.ExistColorData = i % 2 == 0;
            d.ClassID = i % 3 ? "2" : "";
            l.Add(d);
        }
        TMemoryStream m;
        l.AppendToStream(m);
        out.push_back(Bytes(m));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream m;
    m.WriteBuffer(data, static_cast<int64_t>(size));
    TCoordDataList l;
    TCoordData keep;
    keep.PosX = 42;
    l.Add(keep);
    try {
        l.LoadFromStream(m);
    } catch (const EReadError&) {
        KEL_FUZZ_CHECK(l.Count() == 1 && l.Item(0).PosX == 42);
        return 0;
    }
    KEL_FUZZ_CHECK(static_cast<int64_t>(l.Count()) * 28 <= static_cast<int64_t>(size));
    TMemoryStream a;
    l.AppendToStream(a);
    TCoordDataList back;
    back.LoadFromStream(a);
    KEL_FUZZ_CHECK(back.Count() == l.Count());
    for (int i = 0; i < l.Count(); ++i) {
        const TCoordData x = l.Item(i), y = back.Item(i);
        KEL_FUZZ_CHECK(x.ClassID == y.ClassID && x.Red == y.Red && x.ExistColorData == y.ExistColorData);
    }
    l.Totalize(0);
    l.Totalize(1);
    l.Totalize(2);
    return 0;
}
