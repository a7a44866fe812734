// Route settings records ("RDRT", every version) of viewer/roadmodel, with
// the roadside and ramp rows and the Rvin route stream inside them, and the
// row and Rvin streams alone. A refused input leaves the held data
// unchanged; an accepted one saves, and that loads and saves to the same
// bytes; a record never reads past its input.
#include "engine/base/Stream.h"
#include "fuzz/FuzzSupport.h"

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
void Load(TStream& s, TRDRouteRecord& r) { LoadRouteRecord(s, r); }
void Load(TStream& s, TDriveRoute& r) { LoadFromStreamRvinData(s, r); }
template <class T> void Load(TStream& s, T& d) { d.LoadFromStream(s); }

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    switch (data[0] & 3) {
    case 0:
        Check<TRDRouteRecord>(data + 1, size - 1);
        break;
    case 1:
        Check<TSecchiData>(data + 1, size - 1);
        break;
    case 2:
        Check<TGuardData>(data + 1, size - 1);
        break;
    default:
        Check<TDriveRoute>(data + 1, size - 1);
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
}

} // namespace kel::fuzz
