// Slope lines of the 3D slope plan (viewer/slopegen SlopeLine.h), blends
// between them (SlopeBlend.h) and single road parts (RoadPart.h) read from
// their streams. The first byte picks the reader. A refused stream leaves
// what the reader held; what loads saves, and that loads and saves to the
// same bytes.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KnownProjectFiles.h"
#include "viewer/slopegen/SlopeBlend.h"
#include "viewer/slopegen/SlopeLine.h"

#include <map>

namespace {

using namespace kel;

// A project-file library that knows every file by the name asked for.
using fuzz::AllFiles;

template <class T> std::vector<std::uint8_t> Save(const T& object) {
    TMemoryStream m;
    object.SaveToStream(m);
    return m.Bytes();
}

TAraInfo_Rec Route(std::int32_t AID) {
    TAraInfo_Rec r;
    r.ID = AID;
    r.SetFileName("/data/route" + std::to_string(AID) + ".ARA");
    return r;
}

void AddRun(TAOExPointsList& L, double s, double e) {
    TAOExPoints* p = L.NewPoints();
    for (double v : {s, e}) {
        auto* q = new TAOExPoint(p);
        q->SetData(TPointX(v, 1, 2), v, 0.5, 1.5);
        p->Add(q);
    }
    p->SetData(s, e);
}

// A plan's lines: a chain of every kind, reference points, a reference
// line and no-slope ranges; and a second line of one part.
void HeldLines(TOrv3DNorimenLineList& L) {
    TOrv3DNorimenLineData& a = L.Add();
    a.SetLR(1);
    TOrv3DNorimenAreaAra s;
    s.FAra = Route(1);
    s.FLR = 1;
    s.FSta2 = 100;
    s.FSection = 2;
    s.FNoneRange.Add(10, 20);
    s.SetComment("本線");
    a.AddArea(s);
    TOrv3DNorimenAreaRvin c;
    c.FIOLine.GetIOLine(0).InitData(Route(1), 1, 100, 110, 0, 1, 2);
    c.FIOLine.GetIOLine(1).InitData(Route(2), 1, 0, 10, 0, 2, 0);
    for (int i = 0; i < 3; ++i)
        AddRun(c.FIOLine.RefPoint(), i * 5.0, i * 5.0 + 5);
    c.FRvinID = 3;
    a.AddArea(c);
    TOrv3DNorimenAreaNose n;
    n.FAra[0] = Route(2);
    n.FAra[1] = Route(3);
    n.FCSta1 = 40;
    n.FCSta2 = 10;
    a.AddArea(n);
    TOrv3DNorimenAreaNoseTP t;
    t.FAra[1] = Route(3);
    a.AddArea(t);
    a.AreaLine().ResetLenInfo();
    a.SetName("左の法面");
    AddRun(a.AddRefList(), 0, 60);
    a.InitNorimen();
    AddRun(a.RefLine(), 0, 60);
    a.AddRvinNone(40, 45);
    TOrv3DNorimenLineData& b = L.Add();
    TOrv3DNorimenAreaAra s2;
    s2.FAra = Route(4);
    b.AddArea(s2);
}

void HeldBlends(TOrv3DBlendList& B) {
    const int i = B.AddAutoData(0, 1);
    B.Items(i).GetLineInfo(0).SetbRange(true);
    B.Items(i).GetLineInfo(0).SetSta2(12.5);
    B.Items(i).GetLineInfo(1).SetLineHash(77);
    B.AddData(false);
}

template <class T, class TFill> void Check(const std::uint8_t* data, std::size_t size, const TFill& fill) {
    T held;
    fill(held);
    const std::vector<std::uint8_t> before = Save(held);
    TMemoryStream in(data, size);
    try {
        held.LoadFromStream(in);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Save(held) == before);
        return;
    }
    std::vector<std::uint8_t> gen = Save(held);
    for (int cycle = 0; cycle < 2; ++cycle) {
        T back;
        TMemoryStream again(gen.data(), gen.size());
        back.LoadFromStream(again);
        std::vector<std::uint8_t> next = Save(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
}

void CheckPart(int code, const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<TOrv3DNorimenAreaBase> a = AreaClassOfType(code);
    if (!a)
        return;
    TMemoryStream in(data, size);
    try {
        a->LoadFromStream(in);
    } catch (const EKelError&) {
        return;
    }
    const std::vector<std::uint8_t> once = Save(*a);
    std::unique_ptr<TOrv3DNorimenAreaBase> back = a->Clone();
    KEL_FUZZ_CHECK(fuzz::SameBytes(Save(*back), once));
    KEL_FUZZ_CHECK(back->AreaHash(7) == a->AreaHash(7));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TProjectLibProvider installed = SetProjectLibProvider(&AllFiles);
    (void)installed;
    if (size < 1)
        return 0;
    const std::uint8_t pick = data[0];
    ++data;
    --size;
    switch (pick % 3) {
    case 0:
        Check<TOrv3DNorimenLineList>(data, size, HeldLines);
        break;
    case 1:
        Check<TOrv3DBlendList>(data, size, HeldBlends);
        break;
    default:
        CheckPart(1 + (pick / 3) % 4, data, size);
        break;
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    static const TProjectLibProvider installed = SetProjectLibProvider(&AllFiles);
    (void)installed;
    const auto add = [&](std::uint8_t pick, std::vector<std::uint8_t> b, std::size_t cut) {
        if (cut < b.size())
            b.resize(b.size() - cut);
        std::string s(1, static_cast<char>(pick));
        s.append(b.begin(), b.end());
        out.push_back(std::move(s));
    };
    TOrv3DNorimenLineList lines;
    HeldLines(lines);
    add(0, Save(lines), 0);
    add(0, Save(TOrv3DNorimenLineList()), 0);
    TOrv3DBlendList blends;
    HeldBlends(blends);
    add(1, Save(blends), 0);
    add(1, Save(blends), 1);
    const TOrv3DNorimenAreaLine& chain = lines.Items(0).AreaLine();
    for (int i = 0; i < chain.Count(); ++i) {
        const int code = chain.Items(i).ClassTypeID();
        add(static_cast<std::uint8_t>(2 + 3 * (code - 1)), Save(chain.Items(i)), 0);
    }
}

} // namespace kel::fuzz
