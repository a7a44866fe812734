#pragma once
// The drawing file (.dov, and the .orv3d model file of the same format): a
// 128-byte header, then records up to the end of the file, each a record
// header and a body; from version 3.0 every header and body is a
// length-framed block. Loading reads into the given drawing and frees it
// again on any failure; saving writes a temporary file beside the target.
// Route table entries carry their records (DovRoute.h), inserted drawings
// are TBrelInsertFile objects (BrelInsertFile.h), composite figures are
// TSFigShapes objects (engine/sxf SFigShapes.h); rasters and mesh content
// are held as bytes for their owners.
#include "core/base/CacheStream.h"
#include "core/base/Stream.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/sxf/SFigShapes.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kel {

inline constexpr char kDovMagic[] = "Kel_Dov_FILE";
inline constexpr int kDovHeaderSize = 128;

// The 128-byte file header.
struct TDovFileHeader {
    uint8_t Bytes[kDovHeaderSize] = {};
    uint8_t ShapeFlags() const noexcept { return Bytes[16]; }
    bool FlagsValid() const noexcept { return Bytes[31] == 1; }
    // The title up to its zero, at most 79 bytes.
    AnsiString Title() const;
};

// "Ver %x.%.2x" to the version number; -1 without a blank or a point;
// EConvertError for a part that is no hexadecimal number.
int64_t ParseDovVersion(std::string_view text);
std::string DovVersionText(uint32_t version);
// The highest version the current file-version setting reads and writes.
uint32_t DovMaxVersion() noexcept;

// Reads the header and checks magic and version (EInOutError with the
// file's messages); reads past the header extension block of 3.x files.
uint32_t ReadDovHeader(TStream& S, TDovFileHeader& header);

// Result and options of reading records.
struct TbrelReadFuncResult {
    bool IsOk = false;
    std::u16string ErrMes;
    void Clear() {
        IsOk = false;
        ErrMes.clear();
    }
};
using TReadCallback = std::function<bool(const TDiskHeader&)>;
struct TBrelReadSkipRec {
    bool FSkipData = false;
    TReadCallback FProc;
    bool FContinue = true;
    // The figures left unnumbered (HeaderID): for a drawing only adjusted
    // and saved, which neither asks for them nor writes them.
    bool FNoIds = false;
    void Clear() {
        FSkipData = false;
        FProc = nullptr;
        FContinue = true;
        FNoIds = false;
    }
};

// Reads one record of any kind (the drawing's dwVer is the file's version).
TbrelReadFuncResult ReadFigureRecord(TStream& S, TPlotCtl& plot, TBrelReadSkipRec& options);
// The load loop: the drawing is freed and initialised first; on failure it
// is freed again and the error passes on.
void LoadDrawingStream(TPlotCtl& plot, TLuxFile* lux, TStream& S, TBrelReadSkipRec& options);

// Defaults every loaded drawing receives (blocks, layers, line and text
// styles, names of the special layers).
void AddDefaultTables(TPlotCtl& plot);
// brelPlotCtlInit, then AddDefaultTables.
bool InitDrawingDefaults(TPlotCtl* plot);
// Shape flags of a drawing in memory: bit 0 any figure, bit 1 a raster,
// bit 2 a figure on a TIN layer.
uint8_t GetDrawingShapeFlags(const TPlotCtl& plot);
// Shape flags of a file (cached in its header when the file is writable).
uint8_t GetDovShapeFlags(const std::string& fileName);

// The stored form of a block (name cut to 255 bytes at a character boundary).
TDiskSetBlock DiskBlockOf(const TBlock& b);

// A new empty figure (bPlot set) at the end of the block's chain.
THeader* AppendNewFigure(TBlock* block);

// Bodies held unchanged for their owners (rasters): the body bytes of the
// record.
struct THeldBody {
    uint32_t Size;
    uint8_t* Data() noexcept { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Data() const noexcept { return reinterpret_cast<const uint8_t*>(this + 1); }
};
// Null data leaves the body's bytes for the caller to fill.
THeldBody* NewHeldBody(const void* data, uint32_t size);
// The bytes held by a figure of a held kind (null for other kinds or none).
const THeldBody* FigureHeldBody(const THeader& h) noexcept;

// Length-framed blocks whose length must lie within the stream: the reader
// sees only the block, whatever it leaves unread is skipped.
void ReadDovFrame(TStream& S, const TBlockStreamProc& proc);
void SkipDovFrame(TStream& S);
void WriteDovFrame(TStream& S, const TBlockStreamProc& proc);

// What the drawing file needs of the mesh object (its content travels in a
// BREL_LUXDATA block and in the mesh side file ".lux"); installed by the
// mesh-file module. Without them mesh content is carried as bytes.
struct TLuxProcs {
    void (*LoadFromStream)(TLuxFile& Lux, TStream& S) = nullptr;
    void (*SaveToStream)(TLuxFile& Lux, TStream& S) = nullptr;
    void (*LoadFromFile)(TLuxFile& Lux, const std::string& FileName) = nullptr;
    void (*Clear)(TLuxFile& Lux) = nullptr;
    void (*EmptyData)(TLuxFile& Lux) = nullptr;
};
void SetLuxProcs(const TLuxProcs& Procs);
// All five procedures when installed, else null.
const TLuxProcs* InstalledLuxProcs();

// The files being read, outermost first: a file already on the chain is
// refused, so that a drawing inserting itself (directly or through others)
// is not read without end.
std::vector<std::string>& DovReadChain();
// Loads a drawing file (false when it does not exist) on the read chain.
bool LoadDrawingFileChecked(const std::string& path, TPlotCtl* plot, TLuxFile* lux, TBrelReadSkipRec options);
// Loads the bytes of the drawing file at path from S, on the read chain as
// a load of that file is.
void LoadDrawingStreamChecked(const std::string& path, TPlotCtl& plot, TLuxFile* lux, TStream& S,
                              TBrelReadSkipRec options);

// Drawing files by UTF-8 path, for the program's own callers (the C entries
// below take code-page or UTF-16 names and are for hosts). What goes wrong
// while reading or writing is raised; LoadDrawingFromFile gives false (with
// the thread's last error) for a missing file.
bool LoadDrawingFromFile(const std::string& path, TPlotCtl* plot, TLuxFile* lux = nullptr);
// Through a temporary beside the file. What goes wrong is raised (memory
// running out as std::bad_alloc).
bool SaveDrawingToFile(const std::string& path, TPlotCtl* plot, TLuxFile* lux = nullptr);
// The drawing file's bytes written to a stream; what goes wrong is raised.
void SaveDrawingToStream(TStream& S, TPlotCtl& plot, TLuxFile* lux);
// The information records only; a failure is also shown in the error box.
bool ReadDrawingInfo(const std::string& path, TPlotCtl* plot);
// True when the file holds a stored SXF composite figure.
bool DrawingHoldsSxfShapes(const std::string& path);
// The title of the file's header.
AnsiString DrawingFileTitle(const std::string& path);

// The composite-figure expansion of the SXF exchange: expands item index of
// the list into the block at the placement (solidHatch: the hatch mode).
// The list is shared (its figures belong to drawing figures); the caller
// clears its tables before each call.
using TExpandSFigPlacement = void (*)(TPlotCtl* plot, TSFigShapesList& list, int32_t index, TBlock* block,
                                      const TSfigloc_Struct& loc, bool solidHatch);
void SetExpandSFigPlacement(TExpandSFigPlacement proc) noexcept;
TExpandSFigPlacement GetExpandSFigPlacement() noexcept;
// Clears the drawing's placement table, sets the spline division from the
// drawing and expands every sheet (nothing without an installed expansion).
void ExpandPaperSFig(TPlotCtl& plot);
// In a block holding several composite figures every one but the last moves
// into a block of its own (numbers after the highest, 100 to 4999 skipped;
// named after the figure; its kind as the block's SXF state). Run after a
// drawing has been read.
void SplitSFigBlocks(TPlotCtl& plot);
// Removes the figures made by the expansion (those linked to a stored
// shape) from every block and clears the shapes' figure lists.
void RemoveSxfExpansion(TPlotCtl& plot);
// True when the figure links to a stored SXF shape: kind is the shape's
// FType, id the figure's OrgSxfID.
bool GetOrgSxfInfo(const THeader* h, int32_t& kind, int32_t& id) noexcept;

// True when the last brelPlotDataWriteStm failed by an input/output error of
// the stream (a record the file version cannot hold is refused without it).
bool LastRecordWriteFailed() noexcept;

} // namespace kel

// File-version setting of BrelSettings.h decides what is written and read.
KEL_EXPORT bool brelLoadFromStream(kel::TPlotCtl* plot, kel::TLuxFile* lux, kel::TStream& S);
KEL_EXPORT bool brelSaveToStream(kel::TStream& S, kel::TPlotCtl* plot, kel::TLuxFile* lux);
KEL_EXPORT bool brelWriteStmDovHeader(kel::TStream& S, const char* title, kel::TPlotCtl* plot);
KEL_EXPORT void brelEndWriteStm(kel::TStream& S);
KEL_EXPORT bool brelPlotDataWriteStm(kel::TStream& S, const kel::TDiskHeader* head, const void* lpData1,
                                     const void* lpData2);
KEL_EXPORT bool brelMemDataWriteStm(kel::TStream& S, std::int32_t blockNo, kel::THeader* h);

extern "C" {
KEL_EXPORT bool brelFileToMem_NoUpdate(const char* fileName, kel::TPlotCtl* plot);
KEL_EXPORT bool brelFileToMem2_NoUpdate(const char* fileName, kel::TPlotCtl* plot, kel::TLuxFile* lux);
KEL_EXPORT bool dwaFileToMem2W_NoUpdate(const char16_t* fileName, kel::TPlotCtl* plot, kel::TLuxFile* lux);
KEL_EXPORT bool dwaFileToMem2W_Mesh_NoUpdate(const char16_t* fileName, kel::TPlotCtl* plot,
                                             kel::TLuxFile* lux, bool loadSideFile, bool clearFlag);
KEL_EXPORT bool dwaFileToMemW_NoUpdate(const char16_t* fileName, kel::TPlotCtl* plot);
KEL_EXPORT bool brelFileToMemH(std::FILE* f, kel::TPlotCtl* plot);
KEL_EXPORT bool brelFileToMem2H(std::FILE* f, kel::TPlotCtl* plot, kel::TLuxFile* lux);
KEL_EXPORT bool brelInfoRead(const char* fileName, kel::TPlotCtl* plot);
KEL_EXPORT bool brelInfoReadH(std::FILE* f, kel::TPlotCtl* plot);
KEL_EXPORT bool brelMemToFile(const char* fileName, kel::TPlotCtl* plot);
KEL_EXPORT bool brelMemToFile2(const char* fileName, kel::TPlotCtl* plot, kel::TLuxFile* lux);
KEL_EXPORT bool SaveDrawingFile(const char16_t* fileName, kel::TPlotCtl* plot, kel::TLuxFile* lux);
KEL_EXPORT bool dwaMemToFile2W(const char16_t* fileName, kel::TPlotCtl* plot, kel::TLuxFile* lux);
KEL_EXPORT bool SaveDrawingFileW(const char16_t* fileName, kel::TPlotCtl* plot);
KEL_EXPORT bool brelPlotCtlInit(kel::TPlotCtl* plot);
KEL_EXPORT void brelFreePlotCtl(kel::TPlotCtl* plot);
KEL_EXPORT void brelFreePlotHeader(kel::THeader* h);
KEL_EXPORT void brelIDAttach(kel::TPlotCtl* plot);
KEL_EXPORT std::int32_t brelGetDovVersion(const char* fileName);
KEL_EXPORT bool brelGetDovComment(const char* fileName, std::int32_t* size, char* buffer);
KEL_EXPORT bool dwaGetDovCommentW(const char16_t* fileName, std::int32_t* size, char* buffer);
KEL_EXPORT bool brelDovCreate(const char* fileName, const char* title, kel::TPlotCtl* plot);
KEL_EXPORT bool brelDovCreateH(std::FILE* f, const char* title, kel::TPlotCtl* plot);
KEL_EXPORT bool brelIncludeDib(const char* fileName);
KEL_EXPORT bool brelIncludeTin(const char* fileName);
KEL_EXPORT bool brelIncludeSxfShape(const char* fileName);
KEL_EXPORT std::uint8_t dwaGetDovShapeFlagsW(const char16_t* fileName);
KEL_EXPORT bool brelPlotDataWrite(const char* fileName, const kel::TDiskHeader* head, const void* lpData1,
                                  const void* lpData2);
KEL_EXPORT bool brelPlotDataWriteH(std::FILE* f, const kel::TDiskHeader* head, const void* lpData1,
                                   const void* lpData2);
KEL_EXPORT bool brelMemDataWrite(const char* fileName, std::int32_t blockNo, kel::THeader* h);
KEL_EXPORT bool brelMemDataWriteH(std::FILE* f, std::int32_t blockNo, kel::THeader* h);
KEL_EXPORT void brelMakeTextEmbedData(const char* text, const void* embed41, std::int32_t* nLen, char** buf);
KEL_EXPORT void brelGetSFigList(kel::TPlotCtl* plot, kel::TSFigShapesList* list, kel::TBlock** block,
                                std::int32_t* index, kel::TSfigloc_Struct* loc);
KEL_EXPORT void brelGetSFigList2(kel::TPlotCtl* plot, kel::TSFigShapesList* list,
                                 std::vector<kel::TPaperSheetInfo>* sheets);
KEL_EXPORT void brelExpandSolidHatch(kel::TPlotCtl* plot, kel::TBlock* block);
// The installed composite-figure expansion as the engine holds it.
KEL_EXPORT void brelSetExpandSFigPlacement(kel::TExpandSFigPlacement proc);
KEL_EXPORT kel::TExpandSFigPlacement brelGetExpandSFigPlacement();
}
