#include "engine/gis/KmlExport.h"

#include "core/base/AppPaths.h"
#include "engine/gis/DatumGrid.h"
#include "engine/gis/ZipFile.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <numbers>

namespace kel {
namespace {

std::mutex gOpenMutex;
TOpenDocumentProc gOpen;

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// "%.8f" whatever the process locale.
void AppendFixed8(std::string& out, double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 8);
    out.append(buf, r.ec == std::errc{} ? r.ptr : buf);
}

} // namespace

TOpenDocumentProc SetOpenDocumentProc(TOpenDocumentProc proc) {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    std::swap(gOpen, proc);
    return proc;
}

std::string KmlLinesText(std::int32_t datum, std::int32_t zone, const TXYBLLists& lists) {
    TXYBLLists bl;
    PlaneToJGD2000BLLists(datum, zone, lists, bl);
    std::string k = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                    "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"
                    "<Document>\r\n"
                    "<name>KmlTest</name>\r\n"
                    "<Style id=\"LineStyle1\"><LineStyle><color>ff0000ff</color><width>3</width></LineStyle>"
                    "</Style>\r\n"
                    "<Style id=\"LineStyle2\"><LineStyle><color>ff00ffff</color><width>2</width></LineStyle>"
                    "</Style>\r\n";
    char buf[80];
    for (std::size_t i = 0; i < bl.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%zu", i + 1);
        k += "<Placemark>\r\n<name>LineBase";
        k += buf;
        k += "</name>\r\n<styleUrl>#LineStyle1</styleUrl>\r\n<LineString>\r\n"
             "<altitudeMode>clampToGround</altitudeMode>\r\n<coordinates>\r\n";
        for (const TXYBL& p : bl[i]) {
            AppendFixed8(k, p.Y * kRadToDeg);
            k += ',';
            AppendFixed8(k, p.X * kRadToDeg);
            k += "\r\n";
        }
        k += "</coordinates>\r\n</LineString>\r\n</Placemark>\r\n";
    }
    k += "</Document>\r\n</kml>\r\n";
    return k;
}

std::string WriteKmlLines(std::int32_t datum, std::int32_t zone, const TXYBLLists& lists) {
    const std::string text = KmlLinesText(datum, zone, lists);
    const std::string kmz = GetTempFileNameEx("T2J", ".KMZ");
    TZipFile zip;
    zip.Open(kmz, zmWrite);
    zip.Add(text, std::filesystem::path(kmz).stem().string() + ".KML", 8);
    zip.Close();
    return kmz;
}

bool ExportKmlLines(std::int32_t datum, std::int32_t zone, const TXYBLLists& lists) {
    std::string kmz;
    try {
        kmz = WriteKmlLines(datum, zone, lists);
    } catch (const std::exception&) {
        return false;
    }
    TOpenDocumentProc open;
    {
        std::lock_guard<std::mutex> lock(gOpenMutex);
        open = gOpen;
    }
    if (open) {
        try {
            open(kmz);
        } catch (...) {
            // The archive stays; a failing opener is not the export's failure.
        }
    }
    return true;
}

} // namespace kel
