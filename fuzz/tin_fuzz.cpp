// The surface record of a triangulated surface (engine/tin/DwaDelaunay.h):
// a vertex-list block and a TIN block of face records. Properties: reading
// either raises EReadError and leaves the surface as it was, or gives a TIN
// whose faces have at least three corners, consistent mates and an ID
// counter above every face ID; a read surface writes and reads back to the
// same record.
#include "core/base/Stream.h"
#include "engine/tin/DwaDelaunay.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;

std::string Bytes(TMemoryStream& m) {
    return kel::fuzz::StreamBytes(m);
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (int n : {0, 3, 4, 12}) {
        TDwaDelaunay d;
        for (int i = 0; i < n; ++i)
            d.AddPoint(-120000.0 + (i * 7) % 5, 250000.0 + (i * 3) % 4, i);
        d.Mesh2(nullptr);
        TMemoryStream m;
        d.SaveToStream(m);
        out.push_back(Bytes(m));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TDwaDelaunay d;
    d.AddPoint(0, 0, 0);
    d.AddPoint(1, 0, 0);
    d.AddPoint(0, 1, 0);
    d.Mesh2(nullptr);
    TMemoryStream m;
    m.WriteBuffer(data, static_cast<int64_t>(size));
    m.SetPosition(0);
    try {
        d.LoadFromStream(m);
    } catch (const EReadError&) {
        KEL_FUZZ_CHECK(d.VertexCount() == 3 && d.Tin().FaceCount() == 1);
        return 0;
    }
    try {
        d.CheckTin();
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(false && "read TIN is inconsistent");
    }
    for (TFaceLoop* F : d.Tin().Faces()) {
        KEL_FUZZ_CHECK(F->EdgeCount() >= 3);
        KEL_FUZZ_CHECK(F->FID < d.Tin().FIDCount);
    }
    TMemoryStream a;
    d.SaveToStream(a);
    const std::string first = Bytes(a);
    TDwaDelaunay e;
    a.SetPosition(0);
    e.LoadFromStream(a);
    TMemoryStream b;
    e.SaveToStream(b);
    KEL_FUZZ_CHECK(Bytes(b) == first);
    return 0;
}
