// The lists of the cross-section earthwork model (viewer/earthwork): the
// first byte picks the reader (pattern rows of every kind and their pair,
// slope styles, the common configuration, ground and earth-volume data,
// slope lines, slope heads, fixed slope lines and their groups), the rest
// is its stream. What loads saves, and that loads and saves to the same
// bytes.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "viewer/earthwork/AOComConfig.h"
#include "viewer/earthwork/AONoriMst.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/AONrHead.h"
#include "viewer/earthwork/AONrLine.h"
#include "viewer/earthwork/AOPtnKinds.h"
#include "viewer/earthwork/OrvODNGrd.h"

#include <functional>
#include <memory>

namespace {

using namespace kel;

// A project-file library that knows no file: stored names stay.
TDataFileCtl* NoFile(const char16_t*) {
    return nullptr;
}
class TNoFiles : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&NoFile) : nullptr;
    }
};
TProjectModule* NoFiles() {
    static TNoFiles m;
    return &m;
}

template <class T> struct TKind {
    static std::vector<uint8_t> Save(T& x) {
        TMemoryStream m;
        x.SaveToStream(m);
        return m.Bytes();
    }
    static bool Run(const std::uint8_t* data, std::size_t size,
                    const std::function<std::unique_ptr<T>()>& make) {
        auto x = make();
        TMemoryStream s(data, size);
        try {
            x->LoadFromStream(s);
        } catch (const EKelError&) {
            return false;
        }
        std::vector<uint8_t> gen = Save(*x);
        for (int cycle = 0; cycle < 2; ++cycle) {
            TMemoryStream in(gen.data(), gen.size());
            auto back = make();
            back->LoadFromStream(in);
            std::vector<uint8_t> next = Save(*back);
            KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
            gen = std::move(next);
        }
        return true;
    }
};

template <class T> bool RunPlain(const std::uint8_t* d, std::size_t n) {
    return TKind<T>::Run(d, n, [] { return std::make_unique<T>(); });
}

constexpr int kKinds = 14;

bool Dispatch(int kind, const std::uint8_t* d, std::size_t n) {
    switch (kind) {
    case 0:
        return RunPlain<TAOPtnFkEdgeList>(d, n);
    case 1:
        return RunPlain<TAOPtnNrNoneList>(d, n);
    case 2:
        return RunPlain<TAOPtnNrInterList>(d, n);
    case 3:
        return RunPlain<TAOPtnEarthDirList>(d, n);
    case 4:
        return RunPlain<TAOPtnStdNoriListLR>(d, n);
    case 5:
        return RunPlain<TAONoriMstList>(d, n);
    case 6:
        return RunPlain<TAOComConfig>(d, n);
    case 7:
        return RunPlain<TOrvODNGrdData>(d, n);
    case 8:
        return RunPlain<TOrvODNDryouList>(d, n);
    case 9:
        return RunPlain<TAONrLineList>(d, n);
    case 10:
        return TKind<TAONrHeadList>::Run(d, n, [] { return std::make_unique<TAONrHeadList>(1); });
    case 11:
        return RunPlain<TAONrFixLineList>(d, n);
    case 12:
        return TKind<TAONrFixHeads>::Run(d, n,
                                         [] { return std::make_unique<TAONrFixHeads>(nullptr, false, -1); });
    default:
        return RunPlain<TAONrFixHeadList>(d, n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const TProjectLibProvider installed = SetProjectLibProvider(&NoFiles);
    (void)installed;
    Dispatch(data[0] % kKinds, data + 1, size - 1);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    auto add = [&](int kind, auto& x) {
        TMemoryStream m;
        x.SaveToStream(m);
        std::string s(1, static_cast<char>(kind));
        s.append(m.Bytes().begin(), m.Bytes().end());
        out.push_back(std::move(s));
    };
    TAOPtnFkEdgeList fk;
    fk.Add(0, 10);
    fk.GetItems(0).SetFileName("ramp.ARA");
    add(0, fk);
    TAOPtnNrNoneList nn;
    nn.AddDivSta(5, 9, 1);
    add(1, nn);
    TAOPtnNrInterList in;
    in.AddInter(1, 2, "x.ARA", nioMain);
    add(2, in);
    TAOPtnEarthDirList ed;
    ed.Add(3, 4);
    add(3, ed);
    TAOPtnStdNoriListLR sn;
    sn.GetItems(0).Add(0, 50);
    sn.GetItems(1).AddNrNone(5, 6);
    add(4, sn);
    TAONoriMstList ml;
    ml.InitData();
    add(5, ml);
    TAOComConfig cc;
    cc.InitData();
    add(6, cc);
    TOrvODNGrdData gd;
    gd.AddSta(10);
    gd.Items(0).GetPoly(0).AddPoint(-5, 1, 0);
    add(7, gd);
    TOrvODNDryouList dl;
    dl.Add(10);
    dl.Items(0).CutArea(1).Add();
    add(8, dl);
    TAONrLineList nl;
    nl.Add();
    add(9, nl);
    TAONrHeadList hl(1);
    hl.Add(10);
    add(10, hl);
    TAONrFixLineList fl;
    fl.SetCount(2);
    add(11, fl);
    TAONrFixHeads fh(nullptr, false, 1);
    fh.SetCount(1);
    add(12, fh);
    TAONrFixHeadList fhl(0);
    fhl.SetCount(2);
    fhl.GetItems(0).SetCount(1);
    add(13, fhl);
}

} // namespace kel::fuzz
