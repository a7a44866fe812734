// Survey files and the route file read by name, as the programs open them
// (engine/roaddata): named stations (.ANP), control points (.ACP), width
// stakes (.AWP) and the design-check route file (.ARY). The first byte picks
// the kind, the rest is the file beside a route's name. A file read saves,
// by name again, to a file that reads and saves to the same bytes (and
// needs no save then); a file refused leaves the object cleared (the route
// file: the master's conditions).
#include "core/base/Stream.h"
#include "engine/roaddata/AcpData.h"
#include "engine/roaddata/HabData.h"
#include "engine/roaddata/KikaMst.h"
#include "engine/roaddata/NinData.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SurveySeeds.h"

#include <cstdlib>
#include <filesystem>

namespace {

using namespace kel;

template <class T> std::string Image(T& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return fuzz::StreamBytes(ms);
}

struct Names {
    std::string route, copy, again;
};

Names Files(const char* ext) {
    const std::string& dir = fuzz::ScratchFolder();
    for (const char* base : {"route", "copy", "again"})
        std::filesystem::remove(dir + "/" + base + ext);
    return {dir + "/route.ARA", dir + "/copy.ARA", dir + "/again.ARA"};
}

std::string Beside(const std::string& name, const char* ext) {
    return name.substr(0, name.size() - 4) + ext;
}

// Reads the saved copy and saves it again: the same bytes, no save needed.
template <class T, class Save> void Resave(const Names& n, const char* ext, Save save) {
    std::string copy, again;
    if (!fuzz::ReadWholeFile(Beside(n.copy, ext), copy))
        return; // an empty object writes no file
    T b;
    KEL_FUZZ_CHECK(b.LoadFromFile(n.copy));
    save(b, n.again);
    KEL_FUZZ_CHECK(fuzz::ReadWholeFile(Beside(n.again, ext), again));
    KEL_FUZZ_CHECK(again == copy);
}

void CheckNin(const std::string& bytes) {
    const Names n = Files(".ANP");
    fuzz::WriteWholeFile(Beside(n.route, ".ANP"), bytes);
    TNinData a, cleared;
    cleared.clear();
    const std::string empty = Image(cleared);
    if (!a.LoadFromFile(n.route)) {
        KEL_FUZZ_CHECK(Image(a) == empty);
        return;
    }
    a.SaveToFile(n.copy);
    Resave<TNinData>(n, ".ANP", [](TNinData& d, const std::string& f) { d.SaveToFile(f); });
}

void CheckAcp(const std::string& bytes) {
    const Names n = Files(".ACP");
    fuzz::WriteWholeFile(Beside(n.route, ".ACP"), bytes);
    TACPData a, cleared;
    cleared.clear(); // a new set: mode 1 and the coordinate system of new alignments
    const std::string empty = Image(cleared);
    if (!a.LoadFromFile(n.route)) {
        KEL_FUZZ_CHECK(Image(a) == empty);
        return;
    }
    KEL_FUZZ_CHECK(a.SaveToFile(n.copy, true));
    KEL_FUZZ_CHECK(!a.NeedSave(n.copy));
    Resave<TACPData>(n, ".ACP", [](TACPData& d, const std::string& f) {
        KEL_FUZZ_CHECK(d.SaveToFile(f, true));
        KEL_FUZZ_CHECK(!d.NeedSave(f));
    });
}

void CheckHab(const std::string& bytes) {
    const Names n = Files(".AWP");
    fuzz::WriteWholeFile(Beside(n.route, ".AWP"), bytes);
    THabData a;
    if (!a.LoadFromFile(n.route)) {
        KEL_FUZZ_CHECK(a.BlockCount() == 0);
        return;
    }
    a.SaveToFile(n.copy);
    if (a.BlockCount() > 0)
        KEL_FUZZ_CHECK(!a.NeedSave(n.copy));
    Resave<THabData>(n, ".AWP", [](THabData& d, const std::string& f) { d.SaveToFile(f); });
}

void CheckAry(const std::string& bytes) {
    const Names n = Files(".ARY");
    fuzz::WriteWholeFile(Beside(n.route, ".ARY"), bytes);
    TARYDATA a, b;
    b.InitData(); // what a refused file leaves: the master's conditions
    const std::string fresh = Image(b);
    if (!a.LoadFromFile(n.route)) {
        KEL_FUZZ_CHECK(Image(a) == fresh);
        return;
    }
    KEL_FUZZ_CHECK(a.SaveToFile(n.copy));
    Resave<TARYDATA>(n, ".ARY", [](TARYDATA& d, const std::string& f) { KEL_FUZZ_CHECK(d.SaveToFile(f)); });
}

void Quiet() {
    static const bool once = [] {
        ::setenv("KEL_CONFIG_HOME", "/nonexistent-kel-fuzz", 1);
        SetDataNoticeHandler([](TDataNoticeKind, const std::string&) {});
        return true;
    }();
    (void)once;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    Quiet();
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        CheckNin(bytes);
        break;
    case 1:
        CheckAcp(bytes);
        break;
    case 2:
        CheckHab(bytes);
        break;
    default:
        CheckAry(bytes);
        break;
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    Quiet();
    auto put = [&out](char tag, const std::string& b) { out.push_back(std::string(1, tag) + b); };
    TNinData nin;
    FillSeedNin(nin);
    put(0, Image(nin));

    TACPData acp;
    FillSeedAcp(acp);
    put(1, Image(acp));

    THabData hab;
    FillSeedHab(hab);
    put(2, Image(hab));

    TARYDATA ary;
    ary.CURDATA().SetTBLnn(2);
    put(3, Image(ary));
}

} // namespace kel::fuzz
