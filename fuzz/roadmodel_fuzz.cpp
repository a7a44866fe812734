// Route settings records ("RDRT", every version) of viewer/roadmodel, with
// the roadside and ramp rows and the Rvin route stream inside them, and the
// row and Rvin streams alone, and whole routes read from records that
// name a data file. A refused input leaves the held data
// unchanged; an accepted one saves, and that loads and saves to the same
// bytes; a record never reads past its input.
#include "core/base/Stream.h"
#include "core/values/StaText.h"
#include "engine/roaddata/AraFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/Codec.h"

#include <cstdlib>
#include <memory>

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/roadmodel/RouteRecord.h"
#include "viewer/roadmodel/RvinRoute.h"

namespace {

using namespace kel;

std::vector<std::uint8_t> Bytes(const TRDRouteRecord& r) {
    TMemoryStream ms;
    SaveRouteRecord(ms, r);
    return ms.Bytes();
}
std::vector<std::uint8_t> Bytes(const TDriveRoute& r) {
    TMemoryStream ms;
    SaveToStreamRvinData(ms, r);
    return ms.Bytes();
}
template <class T> std::vector<std::uint8_t> Bytes(const T& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return ms.Bytes();
}
void Load(TStream& s, TRDRouteRecord& r) {
    LoadRouteRecord(s, r);
}
void Load(TStream& s, TDriveRoute& r) {
    LoadFromStreamRvinData(s, r);
}
template <class T> void Load(TStream& s, T& d) {
    d.LoadFromStream(s);
}

template <class T> void Check(const std::uint8_t* data, std::size_t size) {
    T held;
    const std::vector<std::uint8_t> before = Bytes(held);
    TMemoryStream s(data, size);
    try {
        Load(s, held);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Bytes(held) == before);
        return;
    }
    KEL_FUZZ_CHECK(s.Position() <= static_cast<std::int64_t>(size));
    const std::vector<std::uint8_t> once = Bytes(held);
    TMemoryStream s2(once.data(), once.size());
    T again;
    Load(s2, again);
    KEL_FUZZ_CHECK(s2.Position() == s2.Size());
    KEL_FUZZ_CHECK(Bytes(again) == once);
}

// A route whose record names one data file: a straight alignment written
// once into the temporary folder, known to the project under its name.
struct RouteFixture : IRDProjectFiles {
    std::string name;
    std::u16string name16, text16;
    TDataFileCtl ctl{};
    TRDRouteServices services;
    RouteFixture() {
        const char* tmp = std::getenv("TMPDIR");
        name = std::string(tmp && *tmp ? tmp : "/tmp") + "/roadmodel_fuzz_route.ARA";
        TTeskSYU* syu = TeskSYU_New();
        syu->nn = 2;
        syu->data = static_cast<TTeskSYU_DATA*>(std::calloc(2, sizeof(TTeskSYU_DATA)));
        syu->data[0].len = 100;
        syu->data[0].curve = 1;
        syu->data[1].sta = 100;
        syu->data[1].curve = 65535;
        syu->esta = 100;
        TeskSYU_WriteFile(name, *syu);
        TeskSYU_Free(syu);
        name16 = Utf8ToUtf16(name);
        text16 = u"ROUTE";
        ctl.lpName = name16.data();
        ctl.lpText = text16.data();
        services.ProjectFiles = this;
    }
    TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) override {
        return UpperCaseNarrow(FileName) == UpperCaseNarrow(name) ? &ctl : nullptr;
    }
    std::unique_ptr<TRDRouteData> Route() {
        auto r = std::make_unique<TRDRouteData>();
        r->SetServices(&services);
        r->LoadFromDataFileCtl(&ctl);
        r->InitData();
        return r;
    }
};

RouteFixture& Fixture() {
    static RouteFixture f;
    return f;
}

std::vector<std::uint8_t> RouteBytes(const TRDRouteData& r) {
    TMemoryStream ms;
    r.SaveToStream(ms);
    return ms.Bytes();
}

// A route read from a record: a refused record leaves the route as it was;
// a read never runs past its input; a route that keeps its data file saves,
// and that reads and saves to the same bytes.
void CheckRoute(const std::uint8_t* data, std::size_t size) {
    auto held = Fixture().Route();
    const std::vector<std::uint8_t> before = RouteBytes(*held);
    TMemoryStream s(data, size);
    try {
        held->LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(RouteBytes(*held) == before);
        return;
    }
    KEL_FUZZ_CHECK(s.Position() <= static_cast<std::int64_t>(size));
    if (!held->DataFileCtl())
        return;
    const std::vector<std::uint8_t> once = RouteBytes(*held);
    TMemoryStream s2(once.data(), once.size());
    auto again = Fixture().Route();
    again->LoadFromStream(s2);
    KEL_FUZZ_CHECK(s2.Position() == s2.Size());
    KEL_FUZZ_CHECK(RouteBytes(*again) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    switch (data[0] % 5) {
    case 0:
        Check<TRDRouteRecord>(data + 1, size - 1);
        break;
    case 1:
        Check<TSecchiData>(data + 1, size - 1);
        break;
    case 2:
        Check<TGuardData>(data + 1, size - 1);
        break;
    case 3:
        Check<TDriveRoute>(data + 1, size - 1);
        break;
    default:
        CheckRoute(data + 1, size - 1);
        break;
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    auto put = [&](char tag, const std::vector<std::uint8_t>& b) {
        out.push_back(std::string(1, tag) + std::string(b.begin(), b.end()));
    };
    TRDRouteRecord r;
    r.DataFileName = "C:\\DATA\\ROUTE.ARA";
    r.DriveInfo.PauseInfoList.push_back(DefaultPauseInfo());
    r.FukuData.Add();
    TGuardBlock& gb = r.GuardData.GetItems(r.GuardData.Add());
    gb.GetItems(gb.Add()).SetCount(2);
    TSecchiBlock& sb = r.SecchiData.GetItems(r.SecchiData.Add());
    TSecchiInfo& si = sb.GetItems(sb.Add());
    si.SetCount(1);
    si.GetItem(0)->TexFileName = "TEXTURE\\tree.bmp";
    r.RampData.SetCount(2);
    put('\0', Bytes(r));
    r.IsRvinData = true;
    r.RvinName = "経路";
    r.RvinRouteData.Name = "経路";
    r.RvinRouteData.Points = {{0, 0, 1}, {30, 40, 2}};
    r.RvinRouteData.StopSta = {10};
    r.RvinRouteData.ID = 3;
    put('\0', Bytes(r));
    put('\1', Bytes(r.SecchiData));
    put('\2', Bytes(r.GuardData));
    put('\3', Bytes(r.RvinRouteData));
    // Whole routes: one loaded from its data file, one made from Rvin points.
    auto route = Fixture().Route();
    route->AddPauseData(DefaultPauseInfo());
    put('\4', RouteBytes(*route));
    route->LoadFromRvinData(route->DataFileCtl(), r.RvinRouteData, "経路");
    route->InitData();
    put('\4', RouteBytes(*route));
}

} // namespace kel::fuzz
