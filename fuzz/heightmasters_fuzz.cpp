// The height tools' master files and mesh-file records (engine/tools
// LuMstFile.h, LuFrameList.h, MakeMeshInfo.h, HeightLuxChunks.h): the
// height-view master, the frame and raster masters, the mesh-making
// settings (chunk 7) and the height-view master as a mesh-file chunk
// (chunk 4), and the contour settings (chunk 9). The first byte chooses.
// A refused input raises the engine's error and leaves the defaults (the
// height-view master), an empty list (the masters) or the settings as they
// were (mesh making); an accepted one saves, and that loads and saves to
// the same bytes.
#include <cstdlib>

#include "core/base/Stream.h"
#include "engine/tools/HeightLuxChunks.h"
#include "engine/tools/LuFrameList.h"
#include "engine/tools/LuMstFile.h"
#include "engine/tools/MakeMeshInfo.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;

void NoUserFiles() {
    static const bool once = [] {
        ::setenv("KEL_CONFIG_HOME", "/nonexistent-kel-fuzz", 1);
        ::setenv("XDG_DATA_HOME", "/nonexistent-kel-fuzz", 1);
        return true;
    }();
    (void)once;
}

template <class T> std::vector<std::uint8_t> Save(const T& t) {
    TMemoryStream m;
    t.SaveToStream(m);
    return m.Bytes();
}

template <class T> void SavesToItself(const std::vector<std::uint8_t>& once) {
    T g;
    TMemoryStream b(once);
    g.LoadFromStream(b);
    KEL_FUZZ_CHECK(Save(g) == once);
}

void FuzzMst(const std::uint8_t* data, std::size_t size) {
    TLuMstFile m;
    m.LuPaperInfo()->nPaperIdx = 7;
    const auto defaults = Save(TLuMstFile());
    TMemoryStream s(data, size);
    try {
        m.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Save(m) == defaults);
        return;
    }
    KEL_FUZZ_CHECK(m.Items(__LUMST_PAPER__).size() == sizeof(TLuxPaperInfo));
    KEL_FUZZ_CHECK(m.Items(__LUMST_DRAWINFO__).size() == sizeof(TLuxDrawInfo));
    const auto once = Save(m);
    KEL_FUZZ_CHECK(once.size() == 9607);
    SavesToItself<TLuMstFile>(once);
}

template <class L> void FuzzList(const std::uint8_t* data, std::size_t size) {
    L l;
    l.Add();
    TMemoryStream s(data, size);
    try {
        l.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(l.Count() == 0);
        return;
    }
    KEL_FUZZ_CHECK(int64_t(l.Count()) * 8 <= int64_t(size));
    SavesToItself<L>(Save(l));
}

void FuzzMeshInfo(const std::uint8_t* data, std::size_t size) {
    TMakeMeshInfo m;
    bool isNew = false;
    m.LayerInfo().Add(AnsiString("KEEP"), isNew);
    m.LimtDistance().FValid = true;
    const auto before = Save(m);
    TMemoryStream s(data, size);
    try {
        m.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Save(m) == before);
        return;
    }
    KEL_FUZZ_CHECK(int64_t(m.LayerInfo().Count()) * 4 <= int64_t(size));
    for (int i = 0; i < m.LayerInfo().Count(); ++i)
        KEL_FUZZ_CHECK(m.LayerInfo().Items(i).FCullPolyMode != 255);
    SavesToItself<TMakeMeshInfo>(Save(m));
}

// Chunk payloads through a mesh file: a damaged record reads as its
// defaults and the file stays readable.
void FuzzChunk(TLuxDataType type, const std::uint8_t* data, std::size_t size) {
    InstallHeightLuxChunks();
    TLuxFile lux;
    lux.SetChunkBytes(type, std::vector<std::uint8_t>(data, data + size));
    const auto once = lux.ChunkBytes(type);
    TLuxFile again;
    again.SetChunkBytes(type, once);
    KEL_FUZZ_CHECK(again.ChunkBytes(type) == once);
    if (type == __LU_HVMST__)
        KEL_FUZZ_CHECK(once.size() == 9607);
}

void FuzzContour(const std::uint8_t* data, std::size_t size) {
    TMakeContourInfo c;
    c.Rec.PitK = 2.5;
    const auto before = Save(c);
    TMemoryStream s(data, size);
    try {
        c.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Save(c) == before);
        return;
    }
    KEL_FUZZ_CHECK(c.Rec.MojiSize > 0);
    SavesToItself<TMakeContourInfo>(Save(c));
}

} // namespace

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    NoUserFiles();
    auto push = [&out](char kind, const std::vector<std::uint8_t>& b) {
        out.push_back(std::string(1, kind) + std::string(b.begin(), b.end()));
    };
    TLuMstFile m;
    m.LuDrawInfo()->ScaleMode = 2;
    push('\0', Save(m));
    {
        // An old 24-byte paper record and an unknown record type.
        const auto fresh = Save(TLuMstFile());
        std::vector<std::uint8_t> b(fresh.begin(), fresh.begin() + 16);
        b.push_back(1);
        for (std::uint8_t v : {24, 0, 0, 0})
            b.push_back(v);
        b.resize(b.size() + 24, 3);
        b.insert(b.end(), {9, 2, 0, 0, 0, 0xAA, 0xBB, 0, 0, 0, 0, 0});
        push('\0', b);
    }
    TLuFrameList f;
    f.Add();
    f.Add();
    f.SetFileName(1, AnsiString("/frames/A3.dov"));
    push('\1', Save(f));
    TLuRasterList r;
    r.Add();
    r.SetFileName(0, AnsiString("C:\\PHOTO\\P1.TIF"));
    push('\2', Save(r));
    TMakeMeshInfo mi;
    bool isNew = false;
    mi.LayerInfo().Add(AnsiString("ROAD"), isNew);
    mi.LayerInfo().Add(AnsiString("GROUND"), isNew);
    push('\3', Save(mi));
    push('\4', Save(mi));
    push('\5', Save(m));
    TMakeContourInfo c;
    c.Rec.Reserved[3] = 9;
    push('\6', Save(c));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NoUserFiles();
    if (size == 0)
        return 0;
    const std::uint8_t* d = data + 1;
    const std::size_t n = size - 1;
    switch (data[0] % 7) {
    case 0:
        FuzzMst(d, n);
        break;
    case 1:
        FuzzList<TLuFrameList>(d, n);
        break;
    case 2:
        FuzzList<TLuRasterList>(d, n);
        break;
    case 3:
        FuzzMeshInfo(d, n);
        break;
    case 4:
        FuzzChunk(__LU_MAKETIN_INFO__, d, n);
        break;
    case 5:
        FuzzChunk(__LU_HVMST__, d, n);
        break;
    default:
        FuzzContour(d, n);
        break;
    }
    return 0;
}
