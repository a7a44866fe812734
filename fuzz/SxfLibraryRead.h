#pragma once
// The SXF fuzz targets' read through the SXF library's entry points in the
// importer's order (SxfLibrary.h), of an SFC or a P21 file: every table and
// assembly read to its end, every feature's kind and layer in range, and
// every message the library keeps within its text bounds.
#include "engine/sxf/SxfLibrary.h"
#include "fuzz/FuzzSupport.h"

#include <string>

namespace kel::fuzz {

inline void ReadThroughSxfLibrary(const std::string& bytes, bool sfc) {
    const std::string path = ScratchFolder() + (sfc ? "/in.sfc" : "/in.p21");
    WriteWholeFile(path, bytes);
    LoadSxfLibraries();
    SxfChangeCommonLib(sfc ? 1 : 0);
    char h[4][257];
    if (SXF_open(path.c_str(), 0, 2e-8, 2e-11, 0, 2, sfc ? 1 : 2, h[0], h[1], h[2], h[3]) >= 0) {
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

} // namespace kel::fuzz
