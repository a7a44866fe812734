// The scene settings file (viewer/scene SettingsFile.h): every version's
// header, options, viewpoint, route and viewpoint lists and tagged chunks.
// A refused file leaves the document as it was; an accepted one saves,
// loads again and saves to the same bytes.
#include "core/base/Stream.h"
#include "fuzz/ApeSeeds.h"
#include "fuzz/FuzzSupport.h"

#include "platform/sys/KelError.h"
#include "viewer/scene/SettingsFile.h"
#include "viewer/scene/TeskAPE.h"

#include <cstring>

namespace {

using namespace kel;

std::vector<std::uint8_t> Save(TTeskAPE& doc) {
    TMemoryStream m;
    doc.SaveToStream(m);
    return m.Bytes();
}

bool Load(TTeskAPE& doc, const std::vector<std::uint8_t>& b) {
    TMemoryStream m(b);
    try {
        doc.LoadFromStream(m);
        return true;
    } catch (const EKelError&) {
        return false;
    }
}

TTeskAPE& Document() {
    static TTeskAPE doc;
    return doc;
}

} // namespace

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    const std::string full = SeedSceneFile();
    out.push_back(full);
    // The same file claiming older versions (version 10 with its shorter options).
    for (std::uint16_t v : {10, 12, 16, 17, 20, 24, 30})
        out.push_back(AsVersion(full, v));
}

} // namespace kel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TTeskAPE& doc = Document();
    doc.Clear();
    const auto before = Save(doc);
    const std::vector<std::uint8_t> in(data, data + size);
    if (!Load(doc, in)) {
        KEL_FUZZ_CHECK(Save(doc) == before);
        return 0;
    }
    const auto first = Save(doc);
    TTeskAPE again;
    KEL_FUZZ_CHECK(Load(again, first));
    KEL_FUZZ_CHECK(Save(again) == first);
    return 0;
}
