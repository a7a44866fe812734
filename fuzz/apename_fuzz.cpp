// The scene settings file read by name, as the viewer opens it
// (viewer/scene TeskAPE.h LoadFromFile, SaveToFile, NeedSave). A refused
// file raises the engine's error and leaves the document as it was; an
// accepted one saves by name (it needs a save exactly when its bytes differ
// from the file), and the saved file reads, needs no save and saves to the
// same bytes.
#include "core/base/Stream.h"
#include "fuzz/ApeSeeds.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"
#include "viewer/scene/SettingsFile.h"
#include "viewer/scene/TeskAPE.h"

#include <cstring>
#include <filesystem>

namespace {

using namespace kel;

std::string Image(TTeskAPE& doc) {
    TMemoryStream m;
    doc.SaveToStream(m);
    return fuzz::StreamBytes(m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = fuzz::ScratchFolder();
    const std::string file = dir + "/scene.ape", copy = dir + "/copy.ape";
    std::filesystem::remove(copy);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteWholeFile(file, bytes);
    TTeskAPE doc;
    const std::string before = Image(doc);
    try {
        doc.LoadFromFile(file);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Image(doc) == before);
        return 0;
    }
    const std::string first = Image(doc);
    KEL_FUZZ_CHECK(doc.NeedSave(file) == (first != bytes));
    KEL_FUZZ_CHECK(doc.NeedSave(copy));
    KEL_FUZZ_CHECK(doc.SaveToFile(copy));
    KEL_FUZZ_CHECK(!doc.NeedSave(copy));
    TTeskAPE again;
    again.LoadFromFile(copy);
    KEL_FUZZ_CHECK(!again.NeedSave(copy));
    KEL_FUZZ_CHECK(Image(again) == first);
    KEL_FUZZ_CHECK(!again.SaveToFile(copy)); // nothing to write
    // A name without a file gives the cleared document.
    std::filesystem::remove(copy);
    again.LoadFromFile(copy);
    KEL_FUZZ_CHECK(Image(again) == before);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    const std::string full = SeedSceneFile();
    out.push_back(full);
    // The same file claiming older versions (version 10 with its shorter
    // options), and an empty file.
    for (std::uint16_t v : {10, 17, 24})
        out.push_back(AsVersion(full, v));
    out.emplace_back();
}

} // namespace kel::fuzz
