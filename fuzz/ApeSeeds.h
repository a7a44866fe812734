#pragma once
// Seeds shared by the targets reading scene settings files (viewer/scene
// TeskAPE.h): a document with options, a viewpoint and a plan file, saved,
// and the same bytes claiming an older version.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "viewer/scene/TeskAPE.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace kel::fuzz {

inline std::string SeedSceneFile() {
    TTeskAPE doc;
    doc.Option().VisibilityLength = 1500;
    doc.VPList().emplace_back("視点1", TViewPoint{1, 2, 3, 0.5, 0.1, 0});
    doc.SetPlnFileName("plan.pln");
    TMemoryStream m;
    doc.SaveToStream(m);
    return StreamBytes(m);
}

// A saved file with the version field set to Version (version 10 with its
// shorter options: three bytes fewer).
inline std::string AsVersion(std::string File, std::uint16_t Version) {
    std::memcpy(File.data() + 6, &Version, 2);
    if (Version == 10)
        File.erase(8 + 152, 3);
    return File;
}

} // namespace kel::fuzz
