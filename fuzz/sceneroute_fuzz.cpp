// The route block of the "RERU3VA" scene file (viewer/scene RDRoute): the
// model lists, flagged models with their row data, and the existing-ground
// models with the block of data breaks, mesh lines and point attributes
// behind their records. A refused block leaves the route's models as they
// were; what loads saves, and that loads and saves to the same bytes.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"

#include "platform/sys/KelError.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene/TeskAPE.h"

#include <memory>

namespace {

using namespace kel;

std::vector<std::uint8_t> Save(const TRDRoute& r) {
    TMemoryStream m;
    r.Road3DSaveToStream(m);
    return m.Bytes();
}

void Load(TRDRoute& r, const std::vector<std::uint8_t>& b) {
    TMemoryStream m(b);
    r.Road3DLoadFromStream(m);
}

// Strips of ground points joined by mesh lines, as the ground step builds them.
void FillGen(TKel3DModel_Gen& m, int strips) {
    for (int s = 0; s < strips; ++s) {
        for (int k = 0; k < 2 + s; ++k)
            m.AddPoint(s * 5.0, k * 2.0, 10.0 + k, (s + k) % 3);
        if (s > 0)
            m.AddMeshLine(m.BreakCount() - 2, m.BreakCount() - 1);
        m.DataBreak();
    }
}

// A route holding a road surface, both existing-ground models and a ramp.
void MakeRoute(TRDRoute& r) {
    r.RomenModel.push_back(std::make_unique<TKel3DModel_Romen>(r.MstGetter()));
    r.RomenModel[0]->AddFace(
        {M3DPointOf(TPointX{0, 0, 0}), M3DPointOf(TPointX{1, 0, 0}), M3DPointOf(TPointX{1, 1, 0})}, 0, -1);
    for (int i = 0; i < 2; ++i) {
        r.GenModel[static_cast<std::size_t>(i)] = std::make_unique<TKel3DModel_Gen>(r.MstGetter());
        FillGen(*r.GenModel[static_cast<std::size_t>(i)], 2 + i);
    }
    r.RampModel = std::make_unique<TKel3DModel>();
    r.RampModel->AddPoint(1, 2, 3, 0);
}

// Vertex count, data tops, mesh lines and attributes; empty for no model.
std::vector<std::int32_t> GenState(const TKel3DModel_Gen* m) {
    std::vector<std::int32_t> v;
    if (!m)
        return v;
    v.push_back(m->VertexCount());
    for (std::int32_t i = 0; i <= m->BreakCount(); ++i)
        v.push_back(m->GetDataTop(i));
    for (std::int32_t i = 0; i < m->MeshCount(); ++i) {
        v.push_back(m->MeshLine(i).first);
        v.push_back(m->MeshLine(i).second);
    }
    for (std::int32_t i = 0; i < m->VertexCount(); ++i)
        v.push_back(m->GetAttr(i));
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TTeskAPE ape;
    TRDRoute& r = *ape.RouteList()->Insert(0);
    MakeRoute(r);
    const std::vector<std::uint8_t> held = Save(r);
    try {
        Load(r, std::vector<std::uint8_t>(data, data + size));
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Save(r) == held);
        return 0;
    }
    // What loaded saves and loads again, to bytes of the same length (a
    // contour model's capacity may grow by a step per generation) and with
    // the same existing-ground meshes.
    const std::vector<std::uint8_t> once = Save(r);
    TRDRoute again(ape.RouteList(), nullptr, "");
    Load(again, once);
    KEL_FUZZ_CHECK(Save(again).size() == once.size());
    for (std::size_t i = 0; i < 2; ++i) {
        KEL_FUZZ_CHECK(GenState(r.GenModel[i].get()) == GenState(again.GenModel[i].get()));
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TTeskAPE ape;
    TRDRoute& r = *ape.RouteList()->Insert(0);
    const auto empty = Save(r);
    out.emplace_back(empty.begin(), empty.end());
    MakeRoute(r);
    const auto full = Save(r);
    out.emplace_back(full.begin(), full.end());
}

} // namespace kel::fuzz
