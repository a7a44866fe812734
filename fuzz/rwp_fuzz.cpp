// Railway drawing projects (.RWP, viewer/railmodel ZimpData.h), the
// scene's platform block and the platform list's settings form
// (PFormList.h, files unknown to the project): only read errors; a refused input
// leaves what the reader held; a taken one saves, and that loads and saves
// to the same bytes.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "viewer/railmodel/PFormList.h"
#include "viewer/railmodel/ZimpData.h"

namespace {

using namespace kel;

// The settings form of the platform list: file names no project knows.
struct TPFormSettings {
    TRDPFormList List;
    TPFormSettings() {
        List.Resolver = [](const std::string&) { return nullptr; };
    }
    void SaveToStream(TStream& S) { List.SaveToStream(S); }
    void LoadFromStream(TStream& S) { List.LoadFromStream(S); }
};

template <class T> std::vector<uint8_t> Saved(T& d) {
    TMemoryStream m;
    if constexpr (std::is_same_v<T, TRDPFormList>)
        d.Road3DSaveToStream(m);
    else
        d.SaveToStream(m);
    return m.Bytes();
}

template <class T> void Load(T& d, const std::vector<uint8_t>& b) {
    TMemoryStream in(b);
    if constexpr (std::is_same_v<T, TRDPFormList>)
        d.Road3DLoadFromStream(in);
    else
        d.LoadFromStream(in);
}

template <class T> void Check(const std::vector<uint8_t>& input) {
    T d;
    const std::vector<uint8_t> before = Saved(d);
    try {
        Load(d, input);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Saved(d) == before);
        return;
    }
    const std::vector<uint8_t> once = Saved(d);
    T again;
    Load(again, once);
    KEL_FUZZ_CHECK(Saved(again) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> input(data, data + size);
    Check<TZimpData>(input);
    Check<TRDPFormList>(input);
    Check<TPFormSettings>(input);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TZimpData z;
    z.Init("seed.ARA");
    z.SetDataIndex(1, {true, false}, -1, 0);
    z.Interfere().Add("橋脚", 100, 120);
    z.GridData().Group(z.GridData().Add()).Add();
    z.SetOutputDanmen("a.dat", true);
    z.HeimenInfo().InitFlgs = 0;
    z.DanmenInfo().Layers.SetLname(4, ToAnsi("RL/FL"));
    z.IpFigInfo().CellSize.Init({}, {1.5});
    TAZimSectionGroup& g = z.SectList().GetItems(0);
    g.GetItems(g.Add()).Ident = "S1";
    TMemoryStream m;
    z.SaveToStream(m);
    TMemoryStream ls;
    WriteString(ls, std::string("LS"));
    WriteValue(ls, uint8_t(0));
    WriteValue(ls, int32_t(1));
    WriteValue(ls, int32_t(7));
    WriteMultiBlock(m, 2, 0, 0, ls);
    WriteMultiBlock(m, 3, 1, 0, ls);
    const auto& b = m.Bytes();
    out.emplace_back(b.begin(), b.end());
    out.emplace_back(b.begin(), b.begin() + 30);
    TRDPFormList l;
    l.GetItems(l.Add()).Model().AddCylinder(0, 0, 0, 1, 2, 1);
    TMemoryStream p;
    l.Road3DSaveToStream(p);
    out.emplace_back(p.Bytes().begin(), p.Bytes().end());
    TMemoryStream names;
    WriteValue(names, int32_t(2));
    WriteString(names, std::string("a.JFM"));
    WriteString(names, std::string(""));
    out.emplace_back(names.Bytes().begin(), names.Bytes().end());
}

} // namespace kel::fuzz
