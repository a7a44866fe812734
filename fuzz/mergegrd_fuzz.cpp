// The earthwork-area record of a plan (viewer/slopegen EarthArea.h
// TOrv3DMergeGrdMesh): ground reference, flags, grid spacing and the areas
// with their polygons, generated surfaces, slopes and volumes. A refused
// record leaves the object as it was; what loads saves, and that loads and
// saves to the same bytes.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KnownProjectFiles.h"
#include "platform/sys/KelError.h"
#include "viewer/slopegen/EarthArea.h"

#include <map>

namespace {

using namespace kel;

using fuzz::AllFiles;

// The byte image stands for the whole object in this test: two meshes count as equal when their
// saved bytes are equal, so a field that is not saved is not compared.
std::vector<std::uint8_t> Save(TOrv3DMergeGrdMesh& M) {
    TMemoryStream s;
    M.SaveToStream(s);
    return s.Bytes();
}

// Gives the object a state worth losing before the load. With an empty object, a refused load that
// cleared it would go unnoticed.
void Held(TOrv3DMergeGrdMesh& M) {
    M.SetGrdFileName("held.lux");
    TOrv3DMGAreaData& a = M.Items(M.AddData());
    a.Poly().Points() = {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TProjectLibProvider installed = SetProjectLibProvider(&AllFiles);
    (void)installed;
    TOrv3DMergeGrdMesh M;
    Held(M);
    // Taken before the load, since it is what the catch branch compares against.
    const std::vector<std::uint8_t> held = Save(M);
    TMemoryStream in(data, size);
    try {
        M.LoadFromStream(in);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(fuzz::SameBytes(Save(M), held));
        return 0;
    }
    for (int i = 0; i < M.Count(); ++i)
        KEL_FUZZ_CHECK(M.Items(i).IsErrPolygon() >= 0 && M.Items(i).IsErrPolygon() <= 3);
    // These loads stand outside the try block: bytes written by Save must load, so an exception
    // here ends the run as a failure.
    std::vector<std::uint8_t> gen = Save(M);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TOrv3DMergeGrdMesh back;
        TMemoryStream again(gen.data(), gen.size());
        back.LoadFromStream(again);
        KEL_FUZZ_CHECK(back.Count() == M.Count());
        std::vector<std::uint8_t> next = Save(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        // The first pass loads what M wrote, the second what the reloaded object wrote.
        gen = std::move(next);
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    static const TProjectLibProvider installed = SetProjectLibProvider(&AllFiles);
    (void)installed;
    const auto add = [&](TOrv3DMergeGrdMesh& M) {
        auto b = Save(M);
        out.emplace_back(b.begin(), b.end());
    };
    TOrv3DMergeGrdMesh e;
    add(e);
    TOrv3DMergeGrdMesh M;
    M.SetGrdFileName("/g/ground.lux");
    M.SetTinDivLen(3);
    TOrv3DMGAreaData& a = M.Items(M.AddData());
    a.SetAreaInputType(aitDirect);
    a.Poly().Points() = {{0, 0, 2}, {20, 0, 2}, {20, 20, 2}, {0, 20, 2}};
    a.SetUniqNrKdn(5, 1.8, 1.0, 0.02);
    a.MakeDmyGrdTinPolygon();
    TOrv3DMGAreaData& b = M.Items(M.AddPoly());
    b.CpFile().SetFileName("/g/area.ACP");
    // The corner order makes the outline cross itself: the edge (0,0)-(20,20) meets the edge
    // (20,0)-(0,20) at (10,10). The first area has the same corners in ring order.
    b.Poly().Points() = {{0, 0, 2}, {20, 20, 2}, {20, 0, 2}, {0, 20, 2}};
    b.FIsEnabled = false;
    add(M);
}

} // namespace kel::fuzz
