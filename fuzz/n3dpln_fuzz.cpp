// The 3D slope plan file ".N3DPLN" (viewer/slopegen SlopePlan.h) read as the
// file reader reads it: a refused stream leaves the plan as it was; what
// loads saves, and that loads and saves to the same bytes; the slope data
// and clip lists of what loaded can be asked for.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "engine/drawing/PolylineList.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KnownProjectFiles.h"
#include "platform/sys/KelError.h"
#include "viewer/slopegen/SlopePlan.h"

#include <cstring>
#include <map>

namespace {

using namespace kel;

using fuzz::AllFiles;

std::vector<std::uint8_t> Save(TOrv3DNorimenFile& P) {
    TMemoryStream s;
    P.SaveToStream(s);
    return s.Bytes();
}

TAraInfo_Rec Route(std::int32_t AID) {
    TAraInfo_Rec r;
    r.ID = AID;
    r.SetFileName("/data/route" + std::to_string(AID) + ".ARA");
    return r;
}

// Lines of single routes, lanes, tapers and intersections, blends, files
// and earthwork areas; no structure file that exists.
void Held(TOrv3DNorimenFile& P) {
    P.AraFileList().AddFile("/data/route1.ARA", 0, true);
    P.RefFileList().AddFile("/nowhere/road.N3DOBJ", kStructRefDataType, true);
    TOrv3DNorimenLineData& l = P.LineList().Add();
    TOrv3DNorimenAreaAra a;
    a.FAra = Route(1);
    a.FSta1 = 0;
    a.FSta2 = 50;
    l.AddArea(a);
    TOrv3DNorimenAreaNose n;
    n.FAra[0] = Route(1);
    n.FAra[1] = Route(2);
    n.FCSta1 = 5;
    n.FCSta2 = 25;
    l.AddArea(n);
    TOrv3DNorimenAreaNoseTP t;
    t.FAra[0] = Route(2);
    t.FAra[1] = Route(3);
    l.AddArea(t);
    TOrv3DNorimenAreaRvin r;
    r.FIOLine.GetIOLine(0).InitData(Route(1), 0, 0, 10, 0, 1, 0);
    r.FIOLine.GetIOLine(1).InitData(Route(3), 0, 0, 10, 0, 2, 0);
    l.AddArea(r);
    l.AreaLine().ResetLenInfo();
    l.SetName("本線③");
    l.AddRvinNone(5, 9);
    l.Norimen().Add();
    P.LineList().Add().AddArea(a);
    const int b = P.BlendList().AddData(true);
    P.BlendList().Items(b).GetLineInfo(1).SetLineIdx(1);
    P.BlendList().UpdateLineHash(P.LineList());
    TOrv3DMergeGrdMesh& M = P.MergeGrd();
    M.SetGrdFileName("/data/ground.lux");
    TOrv3DMGAreaData& d = M.Items(M.AddData());
    d.SetAreaInputType(aitDirect);
    d.Poly().Points() = {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TProjectLibProvider installed = SetProjectLibProvider(&AllFiles);
    (void)installed;
    TOrv3DNorimenFile P;
    Held(P);
    const std::vector<std::uint8_t> held = Save(P);
    TMemoryStream in(data, size);
    try {
        P.LoadFromStream(in);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(fuzz::SameBytes(Save(P), held));
        return 0;
    }
    std::vector<TOrvODNnorimenData*> list;
    P.MakeNorimenList(list);
    for (TOrvODNnorimenData* d : list)
        KEL_FUZZ_CHECK(d != nullptr);
    TPolylineList clip;
    P.MakeClipInnerList(clip);
    std::vector<std::uint8_t> gen = Save(P);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TOrv3DNorimenFile back;
        TMemoryStream again(gen.data(), gen.size());
        back.LoadFromStream(again);
        KEL_FUZZ_CHECK(back.LineList().Count() == P.LineList().Count());
        KEL_FUZZ_CHECK(back.BlendList().Count() == P.BlendList().Count());
        KEL_FUZZ_CHECK(back.MergeGrd().Count() == P.MergeGrd().Count());
        std::vector<std::uint8_t> next = Save(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    static const TProjectLibProvider installed = SetProjectLibProvider(&AllFiles);
    (void)installed;
    TOrv3DNorimenFile e;
    auto b = Save(e);
    out.emplace_back(b.begin(), b.end());
    TOrv3DNorimenFile P;
    Held(P);
    b = Save(P);
    out.emplace_back(b.begin(), b.end());
    // Without the earthwork-area block.
    std::uint32_t len = 0;
    std::size_t at = 4;
    for (int k = 0; k < 4; ++k) {
        std::memcpy(&len, &b[at], 4);
        at += 4 + len;
    }
    out.emplace_back(b.begin(), b.begin() + static_cast<long>(at));
}

} // namespace kel::fuzz
