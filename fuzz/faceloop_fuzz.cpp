// The face-loop streams (engine/tin/FaceLoops.h): a vertex block, then a
// staged face model of vertex loops numbered against it. Properties: the
// load either raises EReadError and leaves the model as it was, or gives
// loops whose vertices are all dictionary vertices; a loaded model saves
// and loads back to the same bytes.
#include "core/base/Stream.h"
#include "engine/tin/FaceLoops.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;

std::string Bytes(TMemoryStream& m) {
    return kel::fuzz::StreamBytes(m);
}

std::string Save(TDicVertexList& d, const TaoModelList& m) {
    TMemoryStream s;
    d.BeginSaveStream(s);
    m.SaveToStream(s, &d);
    return Bytes(s);
}

// Loads a vertex block and a model; false on a read error.
bool Load(const std::string& bytes, TDicVertexList& d, TaoModelList& m) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.SetPosition(0);
    try {
        d.BeginLoadStream(s);
        m.LoadFromStream(s, d);
    } catch (const EReadError&) {
        d.EndLoadStream();
        return false;
    }
    d.EndLoadStream();
    return true;
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    for (int n : {0, 1, 4}) {
        TDicVertexList d(3, true);
        TaoModelList m;
        for (int i = 0; i < n; ++i) {
            m.AddTin(d.AddPoint(i, 0, 0), d.AddPoint(i + 1, 0, 1), d.AddPoint(i, 1, 2));
            if (i % 2)
                m.AddExClipPoly_Copy(m.Origin()[i]);
        }
        out.push_back(Save(d, m));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TDicVertexList d(3, true);
    TaoModelList m;
    m.AddTin(d.AddPoint(0, 0, 0), d.AddPoint(1, 0, 0), d.AddPoint(0, 1, 0));
    if (!Load(bytes, d, m)) {
        KEL_FUZZ_CHECK(m.Origin().Count() == 1 && m.Origin()[0].Count() == 3);
        return 0;
    }
    for (TaoModelType t : {amt_Origin, amt_ClipData, amt_RemoveData, amt_ExClipData}) {
        const TaoVertexListList& l = m.ByType(t);
        for (int i = 0; i < l.Count(); ++i)
            for (int k = 0; k < l[i].Count(); ++k) {
                TVertexItem* v = nullptr;
                KEL_FUZZ_CHECK(d.TryGetVertex(l[i].GetVertexRec(k), v) && v != nullptr);
            }
    }
    // The outer boundary of whatever was read ends.
    TaoVertexListList outer(true);
    m.GetOuter(outer);
    const std::string first = Save(d, m);
    TDicVertexList d2(3, true);
    TaoModelList m2;
    KEL_FUZZ_CHECK(Load(first, d2, m2));
    KEL_FUZZ_CHECK(Save(d2, m2) == first);
    return 0;
}
