// The cross-section slope model's .AODN stream (viewer/earthwork
// OrvODNNRData.h), read as the file reader reads it: a refused stream
// leaves the model cleared; what loads saves, and that loads and saves to
// the same bytes.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "viewer/earthwork/OrvODNNRData.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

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

std::vector<std::uint8_t> Save(TOrvODNNRData& m) {
    TMemoryStream s;
    m.SaveToStream(s);
    return s.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TProjectLibProvider installed = SetProjectLibProvider(&NoFiles);
    (void)installed;
    static const std::string file =
        (std::filesystem::temp_directory_path() / ("odnfile_fuzz_" + std::to_string(::getpid()) + ".AODN"))
            .string();
    {
        std::ofstream o(file, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A model holding data before the read: a refused file must clear it.
    TOrvODNNRData m;
    m.Items(0).NrHead().Add(5);
    m.PlnConfig().Add({"x.ARA", 0, 0, true});
    if (!m.LoadFromFile(file)) {
        KEL_FUZZ_CHECK(m.Items(0).NrHead().Count() == 0 && m.Items(1).NrHead().Count() == 0);
        KEL_FUZZ_CHECK(m.Grd().Count() == 0 && m.Dryou().Count() == 0 && m.Head() == 1);
        KEL_FUZZ_CHECK(m.PlnConfig().Count() == 0);
        return 0;
    }
    std::vector<std::uint8_t> gen = Save(m);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TOrvODNNRData back;
        TMemoryStream in(gen.data(), gen.size());
        back.LoadFromStream(in);
        KEL_FUZZ_CHECK(back.Head() == 1);
        std::vector<std::uint8_t> next = Save(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    auto add = [&](TOrvODNNRData& m, std::size_t cut) {
        auto b = Save(m);
        if (cut < b.size())
            b.resize(b.size() - cut);
        out.emplace_back(b.begin(), b.end());
    };
    TOrvODNNRData e;
    add(e, 0);
    TOrvODNNRData m;
    m.Config().InitData();
    for (int lr = 0; lr < 2; ++lr) {
        TAONrHeadList& l = m.Items(lr).NrHead();
        l.Add(0);
        l.Add(20);
        l.Items(1)->SetEarthDir(1);
        l.Items(1)->GrdPolyRaw().AddPoint(-10, 2, 0);
        m.Items(lr).NrFixHead().SetCount(1);
    }
    m.Items(0).NrNone().AddDivSta(5, 9, 1);
    m.Items(1).FkEdge().Add(0, 10);
    m.Grd().Items(0).GetPoly(0).AddPoint(-5, 1, 0);
    m.PlnConfig().Add({"plan.ARA", 1, 0, false});
    add(m, 0);
    // Without the trailing value.
    m.PlnConfig().Add({"plan.ARA", 1, 0, false});
    add(m, 4);
}

} // namespace kel::fuzz
