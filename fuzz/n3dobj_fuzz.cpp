// The structure slope file ".N3DOBJ" (viewer/slopegen SlopeStruct.h) read
// as the file reader reads it: a refused stream leaves the list as it was,
// with a reason; what loads saves, and that loads and saves to the same
// bytes, with the box items after the ordinary ones.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KnownProjectFiles.h"
#include "viewer/slopegen/SlopeStruct.h"

#include <map>

namespace {

using namespace kel;

using fuzz::AllFiles;

std::vector<std::uint8_t> Save(TAoStructList& L) {
    TMemoryStream s;
    L.SaveToStream(s);
    return s.Bytes();
}

// Adds a straight edge at the given y, with points at x and station 0, 10 and 20. SetData then
// gets the first and last station as its limits.
void Line(TOrvODNnorimenData& D, double y) {
    TAOExPoints* S = D.RefPoint().NewPoints();
    for (int i = 0; i < 3; ++i) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(10.0 * i, y, 1), 10.0 * i, 0.25, 1.5);
        S->Add(p);
    }
    S->SetData(0, 20);
}

// Fills the list with a box and an ordinary item, so that a refused load which drops or alters
// either can show in the saved bytes. The box is added first, and the ordinary item is reached
// through the index AddData returns, not an assumed position.
void Held(TAoStructList& L) {
    L.AddDataBoxLite(2, 1);
    TAoStructData& d = L.Items(L.AddData());
    d.PolyList2D().Items(d.PolyList2D().Add()).Points() = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
    TAoStructNorimen& p = d.Add();
    p.InitData(1, 0, stTNL);
    p.SetArea(3, 7);
    Line(p.Add(), 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TProjectLibProvider installed = SetProjectLibProvider(&AllFiles);
    (void)installed;
    TAoStructList L;
    Held(L);
    const std::vector<std::uint8_t> held = Save(L);
    TMemoryStream in(data, size);
    if (!L.TryLoadFromStream(in)) {
        KEL_FUZZ_CHECK(fuzz::SameBytes(Save(L), held));
        // A refusal must also leave a reason behind, not just the old contents.
        KEL_FUZZ_CHECK(!L.LastError().empty());
        return 0;
    }
    // Checking neighbours is enough to prove the order of the whole list: ordinary, box, box
    // passes, while box, ordinary fails at i = 0. A list of none or one has no pair to check.
    for (int i = 0; i + 1 < L.Count(); ++i)
        KEL_FUZZ_CHECK(!L.Items(i).IsBox() || L.Items(i + 1).IsBox());
    std::vector<std::uint8_t> gen = Save(L);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TAoStructList back;
        TMemoryStream again(gen.data(), gen.size());
        KEL_FUZZ_CHECK(back.TryLoadFromStream(again));
        // Compared before the bytes, so a lost item shows up as a count and not just as a
        // differing image.
        KEL_FUZZ_CHECK(back.Count() == L.Count() && back.BoxCount() == L.BoxCount());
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
    const auto add = [&](TAoStructList& L, std::size_t cut) {
        auto b = Save(L);
        // Drops bytes from the end of the image, but leaves it whole when the cut would take
        // everything.
        if (cut < b.size())
            b.resize(b.size() - cut);
        out.emplace_back(b.begin(), b.end());
    };
    TAoStructList e;
    add(e, 0);
    TAoStructList L;
    // One box goes in before the ordinary items and another after them, so the seed covers both
    // orders of adding.
    L.AddDataBoxLite(3, -1);
    for (int k = 0; k < 2; ++k) {
        TAoStructData& d = L.Items(L.AddData());
        d.PolyList2D().Items(d.PolyList2D().Add()).Points() = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
        d.PolyList2DSurf().Items(d.PolyList2DSurf().Add()).Points() = {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}};
        for (TaoStructType t : {stNORMAL, stBRD, stTNL, stCnt, stBOX}) {
            TAoStructNorimen& p = d.Add();
            // The stCnt entry gets -1 as its second argument, the other types 1.
            p.InitData(k, t == stCnt ? -1 : 1, t);
            // The first limit is the larger one here, 20 with 10 and then 20 with 11, while Held
            // passes them rising, 3 and 7.
            p.SetArea(20, 10 + k);
            Line(p.Add(), k);
        }
    }
    // The cast is unchecked, so the index must be the one AddDataBoxLite returned.
    auto& box = static_cast<TAoStructDataBoxLite&>(L.Items(L.AddDataBoxLite(3, 0)));
    box.LineID() = {4, 9};
    box.PolyList2DBox().Points() = {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}};
    L.StructSection().GetItems(0).Add(5, 15);
    L.SetIsReCalc(true);
    add(L, 0);
    // Without the ground hash.
    add(L, 4);
}

} // namespace kel::fuzz
