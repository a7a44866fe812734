#pragma once
// The mesh file (.lux): magic, then chunks [UInt8 type][UInt32 size][payload]
// written from type 18 down to the end chunk 0. TLuxFile is its in-memory
// form and its only reader and writer. Chunks owned by other parts of the
// system (master, mesh-making settings, styles, LandXML information,
// coordinate system, base-map grid) are kept as their payload bytes and
// written back unchanged until their owners install procedures.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Stream.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/tin/LuGuideStyle.h"
#include "engine/tin/LuLineStyle.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/SurfaceList.h"

namespace kel {

enum TLuxDataType : uint8_t {
    __LU_END__,
    __LU_HVIEW1__,
    __LU_HVIEW2__,
    __LU_HVIEW3__,
    __LU_HVMST__,
    __LU_RST__,
    __LU_SITE__,
    __LU_MAKETIN_INFO__,
    __LU_TIN__,
    __LU_CONTOUR_INFO__,
    __LU_LINESTYLE__,
    __LU_GUIDESTYLE__,
    __LU_3DVIEWDATA__,
    __LU_LANDXMLINFO__,
    __LU_DMGRIDINFO_NG__,
    __LU_SOILLAYER_NG__,
    __LU_SOILLAYER__,
    __LU_CSINFO__,
    __LU_DMGRIDINFO__,
};
inline constexpr int kLuxDataTypeCount = 19;

// "Orv-Lu LuxFILE" 0x1A 0x00.
extern const uint8_t kLuxMagic[16];

struct TLuxItemIoInfo {
    TBlockStreamProc SaveProc;
    TBlockStreamProc LoadProc;
};

using TLuDataTypeBoolean = std::array<bool, kLuxDataTypeCount>;
using TLuxExistsMap = std::map<TLuxDataType, bool>;

#pragma pack(push, 1)
struct TMakeContourInfo_Rec {
    double PitK = 5.0;
    double PitS = 1.0;
    uint8_t RangeFlg = 0;
    double MinZ = 0;
    double MaxZ = 0;
    uint8_t IsPlotZ = 0;
    double MojiSize = 3.5;
    uint8_t Reserved[161 - 42] = {};
};
#pragma pack(pop)
static_assert(sizeof(TMakeContourInfo_Rec) == 161);

class TMakeContourInfo {
public:
    TMakeContourInfo_Rec Rec;
    void Clear() { Rec = TMakeContourInfo_Rec(); }
    void SaveToStream(TStream& S) const { S.WriteBuffer(&Rec, sizeof Rec); }
    // The 161 bytes; a text size of 0 or less (or not a number) becomes 3.5.
    void LoadFromStream(TStream& S);
};

enum TLu3dBrowserMode : uint8_t { bmOrvLu, bmPLAN };
enum TLu3DBrowserModelData : uint8_t { bmdOrvLu, bmdPLAN, bmdRVIN };

class TLu3dViewData {
public:
    TLu3dViewData() { Clear(); }
    void Clear();
    void ClearModelCtl();
    bool ValidateShowFlgs() const { return BrowserShowFlgs != 0; }
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

    bool Flag(int ABit) const { return (BrowserShowFlgs >> ABit) & 1u; }
    void SetFlag(int ABit, bool v) {
        BrowserShowFlgs = v ? BrowserShowFlgs | (1u << ABit) : BrowserShowFlgs & ~(1u << ABit);
    }
    // The display switches, one bit each.
    bool DrawColor1() const { return Flag(0); }
    void SetDrawColor1(bool v) { SetFlag(0, v); }
    bool DrawColor2() const { return Flag(1); }
    void SetDrawColor2(bool v) { SetFlag(1, v); }
    bool DrawColor3() const { return Flag(2); }
    void SetDrawColor3(bool v) { SetFlag(2, v); }
    bool DrawColor4() const { return Flag(3); }
    void SetDrawColor4(bool v) { SetFlag(3, v); }
    bool TinDraw() const { return Flag(4); }
    void SetTinDraw(bool v) { SetFlag(4, v); }
    bool SolidDraw() const { return Flag(5); }
    void SetSolidDraw(bool v) { SetFlag(5, v); }
    bool ShapeDraw() const { return Flag(6); }
    void SetShapeDraw(bool v) { SetFlag(6, v); }
    bool ZeroDraw() const { return Flag(7); }
    void SetZeroDraw(bool v) { SetFlag(7, v); }
    bool ContourDraw() const { return Flag(8); }
    void SetContourDraw(bool v) { SetFlag(8, v); }
    bool RstDraw() const { return Flag(9); }
    void SetRstDraw(bool v) { SetFlag(9, v); }
    bool DotSize() const { return Flag(10); }
    void SetDotSize(bool v) { SetFlag(10, v); }
    bool GuideDraw() const { return Flag(11); }
    void SetGuideDraw(bool v) { SetFlag(11, v); }
    bool PointDraw() const { return Flag(12); }
    void SetPointDraw(bool v) { SetFlag(12, v); }
    bool HataDraw() const { return Flag(13); }
    void SetHataDraw(bool v) { SetFlag(13, v); }

    uint8_t BrowserMode = bmOrvLu;
    uint32_t BrowserShowFlgs = 0;
    uint8_t BrowserModelData = bmdOrvLu;
    bool ModelCtl = false;
    int32_t ZoomFact = 100;
    TPointX VPoint{0, 0, 0};
    TPointX Rotate{315, 0, 0};
};

// The record of an owned chunk (types 4, 7, 13, 17, 18) in its owner's form.
// Owners above this module register a factory of their record once at
// library start; a file then holds that record for the chunk instead of its
// payload bytes.
class TLuxChunkItem {
public:
    virtual ~TLuxChunkItem() = default;
    // Reads the whole payload of the chunk; raises on a payload it cannot
    // take.
    virtual void LoadFromStream(TStream& S) = 0;
    virtual void SaveToStream(TStream& S) const = 0;
    virtual std::unique_ptr<TLuxChunkItem> Clone() const = 0;
};
// Makes the record of a new or cleared file (its defaults).
using TLuxChunkItemFactory = std::unique_ptr<TLuxChunkItem> (*)();

// Registers the record of an owned chunk type for the process and returns
// the factory it replaces (null when there was none); other types are
// refused (EKelError). A null factory goes back to keeping payload bytes.
TLuxChunkItemFactory RegisterLuxChunkItem(TLuxDataType AType, TLuxChunkItemFactory AFactory);
TLuxChunkItemFactory LuxChunkItemFactory(TLuxDataType AType);

class TLuxFile {
public:
    TLuxFile();
    ~TLuxFile();
    TLuxFile(const TLuxFile&) = delete;
    TLuxFile& operator=(const TLuxFile&) = delete;

    void InitIoInfo();
    void ClearIoInfo();
    TLuxItemIoInfo& ItemIO(TLuxDataType AType) { return FLuxItemIO[AType]; }

    void Clear();
    // Clear, then Set3DViewGuide_BrowMode.
    void EmptyData();
    // Every guide style of the 3D view with its line and its text hidden,
    // the bounding box with its line shown; the plan browser mode. Until the
    // guide styles' owner installs its hook, the styles are those of the
    // guide-style chunk (the initial set when it is empty); a chunk that
    // does not read as a style list is left as it is.
    void Set3DViewGuide_BrowMode();
    static std::function<void(TLuxFile&)>& Set3DViewGuideBrowModeHook();
    bool IsEmptySuface() const { return MeshList().IsEmpty() && SoilList().IsEmpty(); }

    const std::string& FileName() const { return FFileName; }
    // A missing file clears the object; otherwise EReadError/EFOpenError.
    void LoadFromFile(const std::string& szFile, TLuxExistsMap* AExistsDataType = nullptr);
    // The magic is checked before anything changes; the file is read into a
    // fresh data set that replaces the held one only when the whole file was
    // read. A failure leaves the object as it was.
    void LoadFromStream(TStream& Stream, TLuxExistsMap* AExistsDataType = nullptr);
    // Temporary file beside the target, renamed over it when complete.
    void SaveToFile(const std::string& szFile);
    // Each save procedure runs on a counting stream and then on Stream; a
    // procedure that writes a different count fails the save (EWriteError).
    void SaveToStream(TStream& Stream);

    TLuLineList& LuLines() const;
    void SetLuLines(std::unique_ptr<TLuLineList> ALines);
    std::vector<std::string>& LuRstList() const;
    TDwaDelaunayList& MeshList() const;
    TDwaSoilLayerList& SoilList() const;
    TMakeContourInfo& MakeContourInfo() const;
    TLu3dViewData& Lu3DViewData() const;
    // The height line styles (chunk 10) and the guide styles of the 3D view
    // (chunk 11). Reading a line-style chunk also stores the styles in the
    // user's settings.
    TLuLineStyleList& LineStyles() const;
    TLu3DViewGuideStyleList& GuideStyles() const;
    // Payload bytes of a chunk kept for its owner (types 4, 7, 13, 17, 18)
    // while the owner has registered no record; empty when the file had none.
    std::vector<uint8_t>& OpaqueChunk(TLuxDataType AType) const;
    // The registered record of an owned chunk type, made on first use with
    // its defaults (payload bytes kept before the registration are read into
    // it then); null for a type without a registered record.
    TLuxChunkItem* ChunkItem(TLuxDataType AType) const;
    template <class T> T* ChunkItemAs(TLuxDataType AType) const { return dynamic_cast<T*>(ChunkItem(AType)); }
    // The payload of an owned chunk as it would be written, and its
    // replacement, whether its owner has registered a record or not.
    std::vector<uint8_t> ChunkBytes(TLuxDataType AType) const;
    void SetChunkBytes(TLuxDataType AType, const std::vector<uint8_t>& ABytes);

    // Run after a raster chunk and after reading; installed by their owners.
    // Without a hook the raster names and the coordinate system stay as read.
    static std::function<void(TLuxFile&)>& AdjustRstFileNameHook();
    static std::function<void(TLuxFile&, const TLuDataTypeBoolean&)>& AdjustCsInfoHook();

    struct TData;
    // The file's own writer of its large chunks (meshes, soil layers): such
    // a chunk is produced once into memory instead of twice; every other
    // procedure runs twice (measure, write).
    struct TOwnLargeChunkSave {
        TLuxFile* File;
        TLuxDataType Type;
        void operator()(TStream& S) const;
    };

private:
    TData& Cur() const { return FTarget ? *FTarget : *FData; }
    std::array<TLuxItemIoInfo, kLuxDataTypeCount> FLuxItemIO;
    std::string FFileName;
    std::unique_ptr<TData> FData;
    TData* FTarget = nullptr; // the fresh data while reading
};

// True for the chunk types whose payload this file keeps as bytes.
bool IsOpaqueLuxChunk(int AType);

} // namespace kel
