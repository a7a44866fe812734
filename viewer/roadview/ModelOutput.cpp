#include "viewer/roadview/ModelOutput.h"

#include <filesystem>

namespace kel {

bool IsSceneFileName(const std::string& fileName, int filterIndex) {
    if (filterIndex == kModelFilterScene)
        return true;
    std::string ext = std::filesystem::path(fileName).extension().string();
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == ".orv3d";
}

int ModelConversionFlags(int filterIndex) {
    switch (filterIndex) {
    case kModelFilterDWG:
        return 0x4C0;
    case kModelFilterDXF:
        return 0x2C0;
    default:
        return 0xC0;
    }
}

bool DrawingConverterAvailable() {
    return false;
}

std::vector<TDriveLinePoint>
AddDriveLinePoints(const std::vector<TDriveLineSection>& sections, double eyeHeight,
                   const std::function<TDriveLinePoint(std::size_t section, double length)>& pointAt) {
    std::vector<TDriveLinePoint> pts;
    auto add = [&](std::size_t s, double l) {
        TDriveLinePoint p = pointAt(s, l);
        p.z += eyeHeight;
        pts.push_back(p);
    };
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const TDriveLineSection& sec = sections[s];
        // Counted steps, so that a long section gains no rounding drift.
        for (long k = 0;; ++k) {
            const double l = sec.StartLength + static_cast<double>(k);
            if (!(l < sec.EndLength))
                break;
            add(s, l);
        }
        add(s, sec.EndLength);
    }
    return pts;
}

} // namespace kel
