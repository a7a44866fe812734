// P21 files (engine/sxf P21File.h), read as bytes and through the SXF
// library's entry points in the importer's order (SxfLibrary.h). A read
// ends within the bytes and refuses with a message or takes only features
// whose codes and counts are in range; what it takes writes P21 that reads
// back without a message and writes to the same bytes again, and its SFC
// form reads to the same SFC bytes.
#include "engine/sxf/P21File.h"
#include "engine/sxf/SfcFile.h"
#include "engine/sxf/SxfLibrary.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SxfSeedDocument.h"
#include "platform/sys/Codec.h"

#include <cstring>

namespace {

using namespace kel;

void ReadThroughLibrary(const std::string& bytes) {
    const std::string path = fuzz::ScratchFolder() + "/in.p21";
    fuzz::WriteWholeFile(path, bytes);
    LoadSxfLibraries();
    SxfChangeCommonLib(0);
    char h[4][257];
    if (SXF_open(path.c_str(), 0, 2e-8, 2e-11, 0, 2, 2, h[0], h[1], h[2], h[3]) >= 0) {
        void* rec = nullptr;
        int32_t end = 0;
        SXF_read_assembly_name(sxfAsmSheet, rec, end);
        SXF_delete_assembly(sxfAsmSheet, rec);
        alignas(8) unsigned char table[400];
        for (int32_t kind : {sxfTblLayer, sxfTblUserColour, sxfTblUserLinetype, sxfTblWidth, sxfTblFont}) {
            end = 0;
            for (int guard = 0; !end; ++guard) {
                KEL_FUZZ_CHECK(guard <= kSxfMaxFonts);
                const int32_t code = SXF_read_table(kind, table, end);
                KEL_FUZZ_CHECK(code <= kSxfMaxFonts);
            }
        }
        for (int32_t kind : {sxfAsmCurve, sxfAsmSfig, sxfAsmSheet}) {
            end = 0;
            for (int guard = 0; !end; ++guard) {
                KEL_FUZZ_CHECK(guard <= int(bytes.size()));
                if (SXF_read_assembly_name(kind, rec, end) < 0)
                    break;
                SXF_delete_assembly(kind, rec);
                int32_t fend = 0;
                while (!fend) {
                    char name[64];
                    void* f = nullptr;
                    if (SXF_read_next_feature(name, f, fend) <= 0)
                        break;
                    const TFeatureType k = SxfFeatureNameToType(name);
                    KEL_FUZZ_CHECK(k != fnNone && GetFeatureLayer(k, f) >= 1 && GetFeatureLayer(k, f) <= 256);
                    SXF_delete_feature(name, f);
                }
            }
        }
        KEL_FUZZ_CHECK(SXF_close() == 0);
    }
    char t1[257], t2[257];
    int32_t code = 0, flag = 0;
    while (SXF_PopMsgEx(t1, code, t2, flag) == 0) {
        KEL_FUZZ_CHECK(t1[256] == 0 && t2[256] == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    if (!ReadP21(bytes, doc, issues)) {
        KEL_FUZZ_CHECK(!issues.empty());
        KEL_FUZZ_CHECK(doc.layers.empty() && doc.sheets.empty() && doc.sfigs.empty() && doc.curves.empty());
    } else {
        for (const auto* list : {&doc.curves, &doc.sfigs, &doc.sheets})
            for (const TSfcAssembly& a : *list)
                for (const TSfcFeature& f : a.features) {
                    std::vector<TSfcIssue> none;
                    KEL_FUZZ_CHECK(CheckSfcFeature(f.kind, f.record, none));
                }
        const std::string once = WriteP21(doc);
        TSfcDocument again;
        std::vector<TSfcIssue> more;
        KEL_FUZZ_CHECK(ReadP21(once, again, more));
        KEL_FUZZ_CHECK(more.empty());
        KEL_FUZZ_CHECK(fuzz::SameBytes(WriteP21(again), once));
        const std::string sfc = WriteSfc(again);
        TSfcDocument fromSfc;
        KEL_FUZZ_CHECK(ReadSfc(sfc, fromSfc, more));
        KEL_FUZZ_CHECK(fuzz::SameBytes(WriteP21(fromSfc), once));
    }
    if (size < 65536)
        ReadThroughLibrary(bytes);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TSfcDocument doc;
    FillSxfSeedDocument(doc, "seed.p21");
    out.push_back(WriteP21(doc));
    TSfcDocument empty;
    out.push_back(WriteP21(empty));
}

} // namespace kel::fuzz
