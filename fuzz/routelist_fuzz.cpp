// The settings form of a scene's route list (viewer/scene RDRouteList):
// the route count, each route's settings record, then behind the tag
// "DRIC" every route's interchange transfer chain. A refused input leaves
// the list as it was; what loads saves, and that loads and saves to the
// same bytes.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"

#include "core/values/StaText.h"
#include "engine/roaddata/AraFile.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene/tests/BuildRouteFixture.h"

#include <cstdlib>
#include <memory>

namespace {

using namespace kel;

// Two straight alignments written once into the temporary folder, known to
// the project under their names.
struct Project : IRDProjectFiles {
    std::string name[2];
    std::u16string name16[2];
    TDataFileCtl ctl[2]{};
    TRDRouteServices services;
    Project() {
        const char* tmp = std::getenv("TMPDIR");
        for (int i = 0; i < 2; ++i) {
            name[i] =
                std::string(tmp && *tmp ? tmp : "/tmp") + "/routelist_fuzz_" + std::to_string(i) + ".ARA";
            test::WriteStraightAra(name[i], 100);
            name16[i] = Utf8ToUtf16(name[i]);
            ctl[i].lpName = ctl[i].lpText = name16[i].data();
        }
        services.ProjectFiles = this;
    }
    TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) override {
        for (int i = 0; i < 2; ++i)
            if (UpperCaseNarrow(FileName) == UpperCaseNarrow(name[i]))
                return &ctl[i];
        return nullptr;
    }
};

Project& Files() {
    static Project p;
    return p;
}

std::vector<std::uint8_t> Save(const TRDRouteList& L) {
    TMemoryStream m;
    L.SaveToStream(m);
    return m.Bytes();
}

// Two routes; the first one's chain transfers to the second.
void MakeList(TRDRouteList& L) {
    L.SetRouteServices(&Files().services);
    for (int i = 0; i < 2; ++i) {
        TRDRoute* r = L.Insert(L.Count());
        r->LoadFromDataFileCtl(&Files().ctl[i]);
        r->InitData();
        r->FPlotESta = 100;
    }
    L.Items(0)->GetIcStaList(0).Add(0, 40, L.Items(1), 20, 0, 0);
    L.Items(0)->DriveIcList()->Init(L.Items(0), 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TTeskAPE ape;
    TRDRouteList& L = *ape.RouteList();
    MakeList(L);
    const std::vector<std::uint8_t> held = Save(L);
    TMemoryStream in;
    in.WriteBuffer(data, static_cast<std::int64_t>(size));
    in.SetPosition(0);
    try {
        L.LoadFromStream(in);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Save(L) == held);
        return 0;
    }
    KEL_FUZZ_CHECK(in.Position() <= in.Size());
    // What loaded saves; that loads whole into a fresh list and saves to
    // the same bytes as the list after it.
    const auto reload = [](const std::vector<std::uint8_t>& b) {
        TTeskAPE ape2;
        TRDRouteList& M = *ape2.RouteList();
        M.SetRouteServices(&Files().services);
        TMemoryStream s;
        s.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
        s.SetPosition(0);
        M.LoadFromStream(s);
        KEL_FUZZ_CHECK(s.Position() == s.Size());
        return Save(M);
    };
    const std::vector<std::uint8_t> twice = reload(Save(L));
    KEL_FUZZ_CHECK(reload(twice) == twice);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TTeskAPE ape;
    TRDRouteList& L = *ape.RouteList();
    MakeList(L);
    const auto b = Save(L);
    out.emplace_back(b.begin(), b.end());
    TTeskAPE empty;
    const auto e = Save(*empty.RouteList());
    out.emplace_back(e.begin(), e.end());
}

} // namespace kel::fuzz
