// Georeference tests of raster files (platform/gdalkel GdalKel.h): the first
// byte picks the image extension, the second whether a world file follows
// (its length in the third byte), the rest is the image. Properties: the
// answer uses only the three flag bits, and is the same when asked again.
#include "fuzz/FuzzSupport.h"
#include "platform/gdalkel/GdalKel.h"

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>

namespace {

using namespace kel;

const char* const kExts[] = {".tif", ".png", ".jpg", ".bmp"};
const char* const kWorldExts[] = {".tfw", ".pgw", ".jgw", ".bpw"};

void PutFile(const std::string& name, const std::string& bytes) {
    VSILFILE* f = VSIFOpenL(name.c_str(), "wb");
    if (!f)
        return;
    VSIFWriteL(bytes.data(), 1, bytes.size(), f);
    VSIFCloseL(f);
}

std::string RasterBytes(const char* driver, bool geo) {
    GDALAllRegister();
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", 6, 4, 3, GDT_Byte, nullptr);
    if (geo) {
        double gt[6] = {-100.0, 0.5, 0.0, 200.0, 0.0, -0.5};
        GDALSetGeoTransform(mem, gt);
        GDALSetProjection(mem, "EPSG:6677");
    }
    const std::string name = std::string("/vsimem/geoinfo_seed") + (driver[0] == 'G' ? ".tif" : ".png");
    GDALDatasetH out =
        GDALCreateCopy(GDALGetDriverByName(driver), name.c_str(), mem, 0, nullptr, nullptr, nullptr);
    if (out)
        GDALClose(out);
    GDALClose(mem);
    vsi_l_offset len = 0;
    GByte* p = VSIGetMemFileBuffer(name.c_str(), &len, TRUE);
    std::string s(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
    CPLFree(p);
    return s;
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    out.push_back(std::string("\0\0\0", 3) + RasterBytes("GTiff", true));
    const std::string world = "0.5\n0.0\n0.0\n-0.5\n-99.75\n199.75\n";
    out.push_back(std::string("\1\1", 2) + static_cast<char>(world.size()) + world +
                  RasterBytes("PNG", false));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kel::fuzz::Input in(data, size);
    unsigned kind = in.Byte() % 4;
    bool withWorld = in.Bit();
    size_t worldLen = in.Byte();
    std::string rest(reinterpret_cast<const char*>(data) + (size - in.Left()), in.Left());
    std::string world;
    if (withWorld) {
        world = rest.substr(0, std::min(worldLen, rest.size()));
        rest.erase(0, world.size());
    }
    const std::string stem = "/vsimem/geoinfo_input";
    const std::string image = stem + kExts[kind], worldName = stem + kWorldExts[kind];
    PutFile(image, rest);
    if (withWorld)
        PutFile(worldName, world);
    std::u16string u(image.begin(), image.end());
    std::int32_t flags = gdalHasGeoInfo(u.c_str());
    KEL_FUZZ_CHECK((flags & ~7) == 0);
    KEL_FUZZ_CHECK(gdalHasGeoInfo(u.c_str()) == flags);
    VSIUnlink(image.c_str());
    VSIUnlink(worldName.c_str());
    VSIUnlink((image + ".aux.xml").c_str());
    return 0;
}
