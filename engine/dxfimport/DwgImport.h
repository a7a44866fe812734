#pragma once
// DWG import: a drawing read through Dwgate (IDwgate) into a drawing file
// (.dov), step by step (open, audit, explode, purge, line types, text
// styles, layers, entities) with the progress window, stops and result
// codes of the DXF import. Names keep their letter case; extensions
// compare case-insensitively. A backend without a DWG decoder makes a .dwg
// input an unusable input file (its release code goes to the import log).
#include "engine/controls/TextMetric.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/dxfimport/BrelProgress.h"
#include "engine/dxfimport/DwgTables.h"
#include "engine/dxfimport/DxfRecords.h"
#include "platform/dwgate/Dwgate.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kel {

class TDovCanvas;
class TMemoryStream;
class TDwaUnion3DFace;
class TEntityFigures;
class TLuxFile;
class THalfEdgeTIN;
class TVertexList;

// The installed font families the text-style step looks names up in; set
// by the user-interface layer (none: every font counts as missing).
using TDwgFontSource = std::function<std::vector<TFontFamilyNames>()>;
void SetDwgFontSource(TDwgFontSource source);

inline constexpr int32_t kDwgInUnionFaces = 0x10000000;
inline constexpr int32_t kDwgInFullColor = 0x20000000;
inline constexpr int32_t kDwgInUnionLuTin = 0x40000000;

class TKelDwgIn {
public:
    explicit TKelDwgIn(IDwgate& gate = Dwgate());
    ~TKelDwgIn();

    IBrelProgress* FIProgress = nullptr;
    IBrelProgressItem* FSubProgress = nullptr;
    int32_t FUnitFlg = 0;
    double FSimplyCapa = 0;
    int32_t FFixedScale = 0;
    bool FIsUnion3DFace = false;
    bool FSupFullColor = false;
    bool FIsUnionLuTIN = false;

    const std::string& DwgFile() const noexcept { return FDwgFile; }
    // When DovFile is empty it becomes the same name with ".DOV".
    void SetDwgFile(const std::string& name);
    const std::string& DovFile() const noexcept { return FDovFile; }
    void SetDovFile(const std::string& name) { FDovFile = name; }
    int32_t SPDivCount() const noexcept { return FSPDivCount; }
    // Values below 5 or above 20 store 20.
    void SetSPDivCount(int32_t n) noexcept { FSPDivCount = (n < 5 || n > 20) ? 20 : n; }
    int32_t Execute();
    const TMesList& Messages() const noexcept { return FMsgList; }
    // The message of the failure that ended the last Execute with
    // kDxfInOther (the reader's cause); empty otherwise.
    const std::string& Cause() const noexcept { return FCause; }

private:
    // One conversion's outcome as its steps hand it on: the code (0x1000001
    // until the read finishes), the failure's message, whether the drawing
    // was opened, whether a stopped unit adjustment keeps the drawing, the
    // drawing's title.
    struct TRun {
        int32_t Result = 0x1000001;
        std::string Cause;
        bool Opened = false;
        bool KeepDrawing = false;
        std::string Title;
    };
    int32_t CheckFiles(const char*& kind) const;
    void BeginConversion();
    void ReadDrawing(const char* kind, TRun& run);
    void CloseDrawing(TRun& run);
    void FinishDrawing(TRun& run);
    void ReportEnd(const TRun& run);
    bool Stopped() const;
    void Step(const char* section, const char* text);
    void Done(int64_t position);
    void ResetSub();
    void ProgressText(const std::string& text);
    void BeginDrawing(const std::string& title);
    void Entity(TDwgHandle entity);
    void LineTypeRecord(TDwgHandle item);
    void TextStyleRecord(TDwgHandle item);
    void LayerRecord(TDwgHandle layer);
    // The entity's layer, line style and colour on the canvas; texts set
    // the text attributes. Returns the layer name.
    std::string SetAttributes(TDwgHandle entity, bool text);
    void Ellipse(TDwgHandle entity);
    void Spline(TDwgHandle entity);
    void Hatch(TDwgHandle entity);
    void Raster(TDwgHandle entity);
    void Face(TDwgHandle entity, bool tinLayer);
    void PolyFaceMesh(TDwgHandle entity);
    void Solid(TDwgHandle entity);
    void Text(TDwgHandle entity);
    void MergeFace(int32_t n, const TDwgPoint* p);
    // Reads the written drawing back, adjusts its units, scale and title,
    // and saves it; the mesh vertices take the same factor.
    int32_t AdjustUnits(const std::string& title, bool hasFaces);
    // The drawing as written, saved as it stands (a stop in the adjustment).
    void SaveAsWritten();

    IDwgate& FGate;
    std::string FDwgFile, FDovFile, FCause;
    int32_t FSPDivCount = 0;
    TMesList FMsgList;
    TDwgHandle FOdaHandle = 0;
    std::unique_ptr<TDovCanvas> FDovCanvas;
    // The drawing file's bytes as the canvas writes them, read back from
    // here: only the adjusted drawing goes to the file.
    std::unique_ptr<TMemoryStream> FDovBytes;
    bool FWriting = false;
    double FLTScale = 1;
    int16_t FLWDefault = 13;
    TEnumFont2 FWindowsFontDict;
    TDovLineTypeDict FLineTypeDict;
    TDovTextStyleDict FTextStyleDict;
    TDovLayerDict FLayerDict;
    std::map<std::string, int32_t, TAsciiCaseLess> FTTFFontDict;
    bool FFontFull = false;
    std::unique_ptr<TLuxFile> FLuxFile;
    std::unique_ptr<TDwaUnion3DFace> FUnion3DFace;
    int64_t FFaces = 0;
    // The figures of the entities (the points gathered by layer).
    std::unique_ptr<TEntityFigures> FFigures;
    // What every entity asks again, kept by what it was worked out from
    // (the tables give a name the same numbers every time once it is
    // known): the UTF-8 DXF names and the kinds of class names met so far,
    // each layer's name, number and by-layer line, with the line numbers of
    // the line types and weights its entities named, and the text styles'
    // numbers and kinds (SHX or not).
    std::vector<std::pair<std::u16string, std::string>> FDxfNames;
    std::vector<std::pair<std::u16string, int32_t>> FKinds;
    struct TLayerAttributes {
        std::string Name, Line;
        int32_t No = 0, LW = 0;
        std::vector<std::tuple<std::u16string, int32_t, int32_t>> Lines; // line type, weight given, number
    };
    std::unordered_map<std::u16string, TLayerAttributes> FLayerAttributes;
    struct TTextStyleNo {
        std::u16string Name;
        int32_t No = 0;
        bool Shx = false;
    };
    std::vector<TTextStyleNo> FTextNos;
    bool FTextShx = false; // of the text whose attributes were set last
};

// What one DWG conversion does besides the names.
struct TDwgInOptions {
    bool Millimetres = false; // the drawing's unit (x 1000)
    bool UnionFaces = false;  // 3D faces merged into the surface
    bool FullColor = false;
    bool UnionLuTin = false; // the surface's figures merged as well
    int32_t SpDivCount = 20;
    IBrelProgress* Progress = nullptr;
    double Tolerance = -1; // spline tidying; -1 off
};
// The options of brelDwgIn's flags (kDwgIn..., bit 0 millimetres).
TDwgInOptions DwgInOptionsOfFlags(int32_t flags);
// One conversion as brelDwgIn makes it (names UTF-8); 0 is success. The
// cause of a failure that ended it goes to *cause when asked (empty when
// the code says all).
int32_t DwgImportFile(const std::string& dwg, const std::string& dov, const TDwgInOptions& options,
                      std::string* cause = nullptr);

} // namespace kel

extern "C" {
// File names are zero-terminated UTF-16. Flags: bit 0 millimetre units,
// 0x10000000 faces merged into the surface, 0x20000000 full colour,
// 0x40000000 Lu_TIN figures merged as well.
KEL_EXPORT std::int32_t brelDwgIn(const char16_t* DwgFile, const char16_t* DovFile, std::int32_t Flags,
                                  std::int32_t SPDivCount, kel::IBrelProgress* Progress, double SimplyCapa);
}
