// SFC files (engine/sxf SfcFile.h), read as bytes and through the SXF
// library's entry points in the importer's order (SxfLibrary.h). A read
// ends within the bytes and refuses with a message or takes only features
// whose codes and counts are in range; what it takes writes SFC that reads
// back without a message and writes to the same bytes again.
#include "engine/sxf/SfcFile.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SxfLibraryRead.h"
#include "fuzz/SxfSeedDocument.h"
#include "platform/sys/Codec.h"

#include <cstring>

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    if (!ReadSfc(bytes, doc, issues)) {
        KEL_FUZZ_CHECK(!issues.empty());
        KEL_FUZZ_CHECK(doc.layers.empty() && doc.sheets.empty() && doc.sfigs.empty() && doc.curves.empty());
    } else {
        for (const auto* list : {&doc.curves, &doc.sfigs, &doc.sheets})
            for (const TSfcAssembly& a : *list)
                for (const TSfcFeature& f : a.features) {
                    std::vector<TSfcIssue> none;
                    KEL_FUZZ_CHECK(CheckSfcFeature(f.kind, f.record, none));
                }
        const std::string once = WriteSfc(doc);
        TSfcDocument again;
        std::vector<TSfcIssue> more;
        KEL_FUZZ_CHECK(ReadSfc(once, again, more));
        KEL_FUZZ_CHECK(more.empty());
        const std::string twice = WriteSfc(again);
        TSfcDocument third;
        KEL_FUZZ_CHECK(ReadSfc(twice, third, more));
        KEL_FUZZ_CHECK(fuzz::SameBytes(WriteSfc(third), twice));
    }
    if (size < 65536)
        fuzz::ReadThroughSxfLibrary(bytes, true);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TSfcDocument doc;
    FillSxfSeedDocument(doc, "seed.sfc");
    out.push_back(WriteSfc(doc));
    TSfcDocument empty;
    out.push_back(WriteSfc(empty));
}

} // namespace kel::fuzz
