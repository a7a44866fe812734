/*
 * Converts a DWG or DXF drawing into a .dov drawing, with a .lux surface file beside it when faces
 * were merged. brelDwgIn calls DwgImportFile, which picks the IDwgate backend and sets up a
 * TKelDwgIn. Its Execute runs the stages in a fixed order: check, begin, read, close, finish and
 * report, with the outcome carried between them in a TRun. Line types, text styles and layers are
 * read before the entities, because an entity's attributes are looked up by name in the
 * dictionaries those tables fill. The canvas writes into a memory stream, which is loaded back,
 * adjusted in its units and only then saved to disk.
 */
#include "engine/dxfimport/DwgImport.h"

#include "core/base/AnsiTextHelpers.h"
#include "core/base/AppPaths.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/dxfimport/DxfDwgate.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/EntityFigures.h"
#include "engine/dxfimport/ImportCommon.h"
#include "engine/dxfimport/ImportLog.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/Union3DFace.h"
#include "platform/dwgfile/DwgRead.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"
#include "plot/PlotanDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace kel {

namespace {

namespace fs = std::filesystem;

// A layer with a number fixed in advance. LayerRecord ties a drawing's layer of the same name to
// that number.
struct TSystemLayer {
    int32_t No;
    const char* Name;
    int32_t Color;
};
// Created in every drawing before any entity (0 and 1 exist already).
constexpr TSystemLayer kDwgSystemLayers[] = {
    {4089, "Lu_LWCN_HTXT", 7}, {4090, "Lu_TIN_TRANS", 171}, {4091, "Lu_HICN", 1},   {4092, "Lu_LWCN", 7},
    {4093, "Lu_TIN", 4},       {4094, "Lu_TIN_OUTER", 33},  {4095, "Lu_YOUCHI", 7}, {4087, "Lu_HATA", 7}};

// Thrown between the steps of ReadDrawing once the user has stopped. The handlers for it are
// empty, so run.Result keeps its value and FinishDrawing turns the stop into a code.
class EStop : public std::exception {};

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// One font source for the whole process, built on first use. It may hold no function, so
// ReadDrawing tests it before calling it and otherwise works with an empty font list.
TDwgFontSource& FontSource() {
    static TDwgFontSource s;
    return s;
}

// Entity kinds by class name.
enum TDwgConstType {
    dctUnknown,
    dct3DFACE,
    dctARC,
    dctCIRCLE,
    dctLINE,
    dctPOLYLINE,
    dctLWPOLYLINE,
    dct2DPOLYLINE,
    dct3DPOLYLINE,
    dctTEXT,
    dctPOINT,
    dctDimension,
    dctSolid,
    dctEllipse,
    dctSPLINE,
    dctHATCH,
    dctRASTER,
    dctXLINE,
    dctRAY,
    dctPolyFaceMesh
};

// The lookup ignores ASCII case. A class name outside the table becomes dctUnknown, which Entity
// logs as unsupported instead of failing the import.
TDwgConstType KindOf(const std::string& cls) {
    static const std::map<std::string, TDwgConstType, TAsciiCaseLess> kinds = {
        {"AcDbFace", dct3DFACE},
        {"AcDbArc", dctARC},
        {"AcDbCircle", dctCIRCLE},
        {"AcDbPoint", dctPOINT},
        {"AcDbLine", dctLINE},
        {"POLYLINE", dctPOLYLINE},
        {"AcDbPolyline", dctLWPOLYLINE},
        {"AcDb2dPolyline", dct2DPOLYLINE},
        {"AcDb3dPolyline", dct3DPOLYLINE},
        {"AcDbText", dctTEXT},
        {"AcDbSolid", dctSolid},
        {"AcDbEllipse", dctEllipse},
        {"AcDbSpline", dctSPLINE},
        {"AcDbHatch", dctHATCH},
        {"AcDbRasterImage", dctRASTER},
        {"AcDbXline", dctXLINE},
        {"AcDbRay", dctRAY},
        {"AcDbPolyFaceMesh", dctPolyFaceMesh},
        {"DIMENSION", dctDimension}};
    auto it = kinds.find(cls);
    return it == kinds.end() ? dctUnknown : it->second;
}

// Turns both diameter signs into φ. The signs take three bytes in UTF-8 and φ takes two, so the
// search resumes at + 2, just behind the φ it wrote: "∅50" shrinks from five bytes to four.
std::string ReplaceDiameter(std::string t) {
    for (const char* d : {"∅", "⌀"})
        for (size_t at = t.find(d); at != std::string::npos; at = t.find(d, at + 2))
            t.replace(at, std::char_traits<char>::length(d), "φ");
    return t;
}

// Used by ReportEnd for failures without a known cause. Codes that CheckFiles returns do not get
// here, since Execute leaves before reporting them.
std::string DwgInCodeText(int32_t code) {
    switch (code) {
    case kDxfInReloadMemory:
        return "ERROR:図面表示に必要なメモリが足りません";
    case kDxfInFileError:
        return "ERROR:ファイル入出力エラー";
    case kDxfInMemory:
        return "ERROR:図面読み込みに必要なメモリが足りません";
    default:
        return "ERROR:原因不明のエラー";
    }
}

} // namespace

// Takes effect at the next conversion: ReadDrawing asks the source anew on each run.
void SetDwgFontSource(TDwgFontSource source) {
    FontSource() = std::move(source);
}

// The sink captures this, and the layer dictionary points at the line type dictionary beside it.
// Both tie the dictionaries to this very object, so it must not be copied or moved.
TKelDwgIn::TKelDwgIn(IDwgate& gate) : FGate(gate) {
    auto sink = [this](const std::string& m) { FMsgList.Add(m); };
    FLineTypeDict.FAddMesFmt = sink;
    FLayerDict.FAddMesFmt = sink;
    FLayerDict.FLTDict = &FLineTypeDict;
    FLuxFile = std::make_unique<TLuxFile>();
}

// CloseDrawing normally zeroes the handle. It is still set here if closing threw before that, so
// the release is tried again, and what it throws is swallowed because an exception leaving a
// destructor ends the process.
TKelDwgIn::~TKelDwgIn() {
    if (FOdaHandle) {
        try {
            FGate.odaDestroyDWG(FOdaHandle);
        } catch (...) {
        }
    }
}

// An output name set earlier is kept. Otherwise the drawing goes beside its source: "a/plan.dwg"
// gives "a/plan.DOV".
void TKelDwgIn::SetDwgFile(const std::string& name) {
    FDwgFile = name;
    if (FDovFile.empty())
        FDovFile = fs::path(name).replace_extension(".DOV").string();
}

// Without a progress window there is no one to stop the import, so this is false for the whole
// run.
bool TKelDwgIn::Stopped() const {
    return FIProgress && FIProgress->ProgressTerminated();
}

// Returns the sub-bar to 0 of 100, so that the next step does not start with the text and limit of
// the last one.
void TKelDwgIn::ResetSub() {
    if (!FSubProgress)
        return;
    FSubProgress->SetText(u"");
    FSubProgress->SetLimit(100);
    FSubProgress->SetPosition(0);
}

// Item 0 of the window is the main bar. The detail within a step goes to FSubProgress instead.
void TKelDwgIn::ProgressText(const std::string& text) {
    if (FIProgress)
        if (IBrelProgressItem* i = FIProgress->GetProgress(0))
            i->SetText(Utf8ToUtf16(text));
}

// Sets the log section along with the visible text, so messages added during the step are filed
// under its name.
void TKelDwgIn::Step(const char* section, const char* text) {
    FMsgList.SetSection(section);
    ProgressText(text);
}

// The position is a share of the limit of 100 that BeginConversion sets: 10 after opening, 80
// after the entities, 90 while closing.
void TKelDwgIn::Done(int64_t position) {
    if (FIProgress)
        if (IBrelProgressItem* i = FIProgress->GetProgress(0))
            i->SetPosition(position);
    ResetSub();
}

// Sets up everything the table and entity readers write into. It needs the open drawing's handle
// for the scale and line weight, and must run before the first record is read.
void TKelDwgIn::BeginDrawing(const std::string& title) {
    std::error_code ec;
    // A drawing without merged faces writes no surface file, so one left here would belong to
    // another drawing. Execute has already moved the user's earlier file aside.
    fs::remove(fs::path(FDovFile).replace_extension(".lux"), ec);
    FLTScale = FGate.odaGetLTSCALE(FOdaHandle);
    const int16_t lw = FGate.odaGetLWDEFALUT(FOdaHandle);
    // A negative default weight is no usable width and is replaced by 13.
    FLWDefault = lw < 0 ? int16_t(13) : lw;
    // These caches hold numbers from the dictionaries of one conversion and would point at the
    // wrong layers and fonts in the next.
    FLayerAttributes.clear();
    FTextNos.clear();
    FDovCanvas = std::make_unique<TDovCanvas>();
    FDovCanvas->StrHeightMode = 1;
    // A drawing that cannot be saved there is refused before the conversion,
    // as when the canvas wrote into the file's temporary.
    { win::TSafeFileWriter probe(FDovFile); }
    // The file's bytes, written as the file would get them.
    FDovBytes = std::make_unique<TMemoryStream>();
    // The canvas gets the stream as a raw pointer, so FDovBytes must stay alive until EndWriteData
    // has been called.
    FDovCanvas->BeginWriteDataStm(false, FDovBytes.get(), ToAnsi(FDovFile).c_str(),
                                  CanvasAnsi(Utf8ToUtf16(title)).c_str());
    // Tells FinishDrawing that a started write has to be ended, even when the conversion failed.
    FWriting = true;
    for (const TSystemLayer& l : kDwgSystemLayers)
        FDovCanvas->addLayerNo(l.No, l.Name, l.Color, 0, true, true, false, 0);
    FLineTypeDict.FDovCanvas = FDovCanvas.get();
    FLayerDict.FDovCanvas = FDovCanvas.get();
    // Fonts the new canvas already has are entered under their face names, so TextStyleRecord
    // reuses their numbers. With emplace, the first number wins when two entries share a face.
    for (const auto& e : FDovCanvas->TextInfo().Entries())
        FTTFFontDict.emplace(FromAnsi(FDovCanvas->TextInfo().GetFontName(e.No)), e.No);
    // These two are entered by hand with no dashes, and LineTypeRecord skips the drawing's own
    // records of the same names.
    FLineTypeDict.NewLinetypeDict("ByBlock", {}, 0);
    FLineTypeDict.NewLinetypeDict("ByLayer", {}, 256);
    TEntityFigureOptions figures;
    figures.PointClouds = true;
    figures.LeaveOutHugeValues = true;
    figures.SplineDivisions = FSPDivCount;
    figures.SplineTolerance = FSimplyCapa;
    figures.FilledHatches = true;
    figures.PlacedImages = true;
    figures.DrawingFile = FDwgFile;
    figures.MergedMeshFaces = true;
    // Faces to be merged come back from the figure converter through this callback, which holds
    // this and so must not outlive the importer.
    figures.MergeFace = [this](int32_t n, const TDwgPoint* p) { MergeFace(n, p); };
    FFigures = std::make_unique<TEntityFigures>(FMsgList, std::move(figures));
}

// Enters one line type with its dashes scaled by the drawing's LTSCALE, which BeginDrawing has
// stored.
void TKelDwgIn::LineTypeRecord(TDwgHandle item) {
    const TDwgLinetypeRecord r = FGate.odaGetLinetypeRecord(FOdaHandle, item);
    const std::string name = Utf16ToUtf8(r.Name);
    if (SameTextAnsi(name, "ByBlock") || SameTextAnsi(name, "ByLayer"))
        return;
    // One message per line type is enough, hence the break. The type is still entered, with its
    // dash lengths alone.
    for (int32_t f : r.ShapeFlags)
        if (f != 0) {
            FMsgList.Add("シェイプを含む線種は未対応(" + name + ")");
            break;
        }
    FLineTypeDict.NewLinetypeDict(name, DwgDashPattern(r.Values, FLTScale), -1);
}

// Gives a text style a canvas font number. The face is looked up first, then a number already
// given to that face is reused, and only a new face takes a fresh number.
void TKelDwgIn::TextStyleRecord(TDwgHandle item) {
    const TDwgTextStyleRecord r = FGate.odaGetTextStyleRecord(FOdaHandle, item);
    const std::string font = Utf16ToUtf8(r.FontName);
    const std::string fallback = "ＭＳ ゴシック";
    // An SHX font is not a Windows font, so it is not looked up and always ends at the fallback
    // below.
    std::string face = r.Shx ? std::string() : FWindowsFontDict.Lookup(font);
    if (face.empty()) {
        FMsgList.Add("フォント「" + font + "」が見つかりません。「" + fallback + "」として読み込みます");
        // In Windows a face name starting with "@" is the font's vertical form, so a vertical SHX
        // style becomes "@ＭＳ ゴシック".
        face = r.Shx && r.Vertical ? "@" + fallback : fallback;
    }
    if (r.HasShape)
        FMsgList.Add("シェープを含む文字スタイルに未対応");
    if (r.Backwards)
        FMsgList.Add("左右反転に未対応");
    if (r.UpsideDown)
        FMsgList.Add("上下反転に未対応");
    int32_t no = 0;
    if (auto it = FTTFFontDict.find(face); it != FTTFFontDict.end()) {
        no = it->second;
    } else {
        // Once no number was free, the canvas is not asked again: FFontFull gives -1 at once. That
        // also keeps the message about the limit to a single one.
        no = FFontFull ? -1 : FDovCanvas->TextInfo().BlankNo(10);
        if (no < 0) {
            if (!FFontFull)
                FMsgList.Add("文字種が制限数を超えました - 以後の文字種はすべて" + fallback +
                             "として扱います");
            FFontFull = true;
            no = 0;
        } else {
            FDovCanvas->addTextStyle(no, ToAnsi(face), 3.5f, 1.0f, 0.0f);
        }
        // The face is remembered even when it fell back to 0, so the next style with it is settled
        // by the lookup above.
        FTTFFontDict[face] = no;
    }
    // The SHX mark is kept with the number because Text treats such styles differently, and the
    // number alone no longer shows it.
    FTextStyleDict.Items[Utf16ToUtf8(r.Name)] = TDovTextStyleItem{no, r.Shx};
}

// Stores what ByLayer entities inherit from the layer, then ties the names with fixed numbers to
// those numbers. SetAttributes relies on both.
void TKelDwgIn::LayerRecord(TDwgHandle layer) {
    const TDwgLayerRecord r = FGate.odaGetLayerRecord(FOdaHandle, layer);
    const std::string name = Utf16ToUtf8(r.Name);
    FLayerDict.AddByLayerInfo(name, TByLayerInfo{Utf16ToUtf8(r.LineType), r.State, r.ColNo, r.LW});
    for (const TSystemLayer& l : kDwgSystemLayers)
        if (SameTextAnsi(name, l.Name))
            FLayerDict.Add(name, l.No);
    // These two names stand for the layers 0 and 1, which exist in the canvas without being
    // created.
    if (SameTextAnsi(name, "SYSLAYER"))
        FLayerDict.Add(name, 0);
    else if (SameTextAnsi(name, "SYSLAYER_RST"))
        FLayerDict.Add(name, 1);
}

// Puts the entity's layer, colour and line or font on the canvas, where they hold for the figures
// drawn next, and returns the layer's name. Name lookups are cached, so repeated combinations cost
// a short search instead of conversions and dictionary lookups.
std::string TKelDwgIn::SetAttributes(TDwgHandle entity, bool text) {
    std::u16string layer16 = FGate.odaGetLayer(FOdaHandle, entity);
    // The key is the UTF-16 name as the gate gives it, so conversion to UTF-8 is needed only for a
    // layer seen for the first time. layer16 may be moved from here on, so the name is read from
    // known->first.
    auto [known, fresh] = FLayerAttributes.try_emplace(std::move(layer16));
    TLayerAttributes& a = known->second;
    if (fresh) {
        a.Name = Utf16ToUtf8(known->first);
        FLayerDict.TryGetValue(a.Name, a.No);
        const TByLayerInfo* info = FLayerDict.ByLayer(a.Name);
        // A layer missing from the layer table is treated as continuous, with the drawing's
        // default weight.
        a.Line = info ? info->LineName : std::string("Continuous");
        a.LW = info ? info->LW : FLWDefault;
    }
    const int32_t color = FGate.odaGetColorNo(FOdaHandle, entity);
    // Text has its own layer, font and colour settings on the canvas. This branch returns early
    // and leaves the line settings as they were.
    if (text) {
        FDovCanvas->TextLayerNo = a.No;
        const std::u16string style16 = FGate.odaGetTextStyle(FOdaHandle, entity);
        auto s = std::find_if(FTextNos.begin(), FTextNos.end(),
                              [&](const TTextStyleNo& t) { return t.Name == style16; });
        if (s == FTextNos.end()) {
            auto it = FTextStyleDict.Items.find(Utf16ToUtf8(style16));
            const bool known = it != FTextStyleDict.Items.end();
            // A style missing from the table is cached as font 0 and not SHX.
            s = FTextNos.insert(FTextNos.end(),
                                {style16, known ? it->second.No : 0, known && it->second.IsShx});
        }
        FDovCanvas->TextNo = s->No;
        // Text reads this for the same entity, so SetAttributes has to run before it.
        FTextShx = s->Shx;
        FDovCanvas->TextColor = color;
        return a.Name;
    }
    const std::u16string line16 = FGate.odaGetLinetype(FOdaHandle, entity);
    const int32_t rawLW = FGate.odaGetLineWeight(FOdaHandle, entity);
    // The cache is keyed by the raw weight, before -1 is resolved. That is sound because the list
    // belongs to one layer, whose weight does not change during the run.
    auto l = std::find_if(a.Lines.begin(), a.Lines.end(),
                          [&](const auto& t) { return std::get<1>(t) == rawLW && std::get<0>(t) == line16; });
    if (l == a.Lines.end()) {
        std::string line = Utf16ToUtf8(line16);
        // A raw weight of -1 means the layer's weight.
        const int32_t lw = rawLW == -1 ? a.LW : rawLW;
        // "ByLayer" stands for the layer's line together with its weight. An entity with a weight
        // of its own must name the real line: on a layer with "DASHED" at 25, a ByLayer entity at
        // 50 is looked up as "DASHED" with 50.
        if (SameTextAnsi(line, "ByLayer") && lw != a.LW)
            line = a.Line;
        int32_t lineNo = 0;
        // An unknown line becomes number 0, whatever the failed lookup left in lineNo.
        if (!FLineTypeDict.TryGetValue(line, lw, lineNo))
            lineNo = 0;
        l = a.Lines.insert(a.Lines.end(), {line16, rawLW, lineNo});
    }
    FDovCanvas->LineLayerNo = a.No;
    FDovCanvas->LineNo = std::get<2>(*l);
    FDovCanvas->Color = color;
    return a.Name;
}

// Adds one face to the merged surface, with Y passed ahead of X: the corner (10, 20, 5) goes in as
// (20, 10, 5). n may be at most 4, the size of q. Only accepted faces are counted, and
// FinishDrawing draws and saves a surface only when FFaces is above zero.
void TKelDwgIn::MergeFace(int32_t n, const TDwgPoint* p) {
    TPointX q[4];
    for (int32_t i = 0; i < n; ++i)
        q[i] = TPointX(p[i].Y, p[i].X, p[i].Z);
    if (FUnion3DFace->Add3DFace(n, q) == 0)
        ++FFaces;
}

void TKelDwgIn::Ellipse(TDwgHandle entity) {
    TDwgPoint c, axis;
    // The angles start out as a full turn, so an ellipse is closed unless the gate sets other
    // limits.
    double ratio = 1, start = 0, end = kTwoPi;
    int32_t flag = 0;
    FGate.odaGetEllipseEntity(FOdaHandle, entity, c, axis, ratio, start, end, flag);
    FFigures->Ellipse(*FDovCanvas, c, axis, ratio, start, end, flag != 0 ? 0x10000 : 0);
}

void TKelDwgIn::Face(TDwgHandle entity, bool tinLayer) {
    TDwgPoint p[4];
    int32_t invisible = 0;
    // A face that does not come back with four corners is skipped without a message.
    if (FGate.odaGet3dFaceEntity(FOdaHandle, entity, p, invisible) != 4)
        return;
    // A face is merged when the union of all faces was asked for, or when only the union of the
    // Lu_TIN layer was and the face lies on it.
    FFigures->Face(*FDovCanvas, p, invisible, FIsUnion3DFace || (FIsUnionLuTIN && tinLayer));
}

void TKelDwgIn::PolyFaceMesh(TDwgHandle entity) {
    std::vector<TDwgPoint> v;
    std::vector<TOdaFace> faces;
    FGate.odaGetPolyFaceMeshEntity(FOdaHandle, entity, v, faces);
    // Unlike the other figures, a mesh is handed over without a canvas. BeginDrawing switched on
    // MergedMeshFaces and gave MergeFace as the way back for its faces.
    FFigures->PolyfaceMesh(v, faces);
}

void TKelDwgIn::Solid(TDwgHandle entity) {
    std::vector<TDwgPoint> p;
    FGate.odaGetSolidEntity(FOdaHandle, entity, p);
    FFigures->Solid(*FDovCanvas, p);
}

void TKelDwgIn::Text(TDwgHandle entity) {
    TDwgText t;
    FGate.odaGetTextEntity(FOdaHandle, entity, t);
    TEntityText x;
    // The diameter signs are replaced while the text is still UTF-8, before the conversion to the
    // ANSI code page.
    x.Text = ToAnsi(ReplaceDiameter(Utf16ToUtf8(t.Text)));
    x.Pos = t.Pos;
    x.Pos2 = t.Pos2;
    x.Angle = t.Angle;
    x.Height = t.Height;
    x.Width = t.Width;
    // Dwgate's vertical codes: 3 the base line, else the DXF code less one.
    x.Horizontal = t.HAlign;
    // Code 3 becomes 0, the DXF base line, and the others move up by one: 0 becomes 1 and 2
    // becomes 3.
    x.Vertical = t.VAlign == 3 ? 0 : t.VAlign + 1;
    // The style's kind as the text's attributes found it.
    const bool shx = FTextShx;
    // The measuring function refers to locals of this call, so it may be used only until
    // FFigures->Text returns. It gives the diagonal of the text's bounds in the plane: corners 3
    // apart in X and 4 in Y give 5.
    FFigures->Text(*FDovCanvas, x, !shx, [&] {
        TDwgPoint b1, b2;
        FGate.odaGetTextEntityBounds(FOdaHandle, entity, b1, b2);
        return std::hypot(b2.X - b1.X, b2.Y - b1.Y);
    });
}

void TKelDwgIn::Spline(TDwgHandle entity) {
    TDwgSpline sp;
    FGate.odaGetSplineEntity(FOdaHandle, entity, sp);
    FFigures->Spline(*FDovCanvas, sp, {});
}

void TKelDwgIn::Hatch(TDwgHandle entity) {
    TEntityHatch h;
    // The boundary kind decides which getter may be called. For a kind not listed below, h goes on
    // with its kind set and its geometry as constructed.
    h.Boundary = FGate.odaGetHatchEntityType(FOdaHandle, entity);
    double start = 0, end = kTwoPi;
    if (h.Boundary == kDwgHatchPolyline)
        FGate.odaGetHatchEntity(FOdaHandle, entity, h.Points, h.Bulges);
    else if (h.Boundary == kDwgHatchCircle)
        FGate.odaGetHatchEntityArc(FOdaHandle, entity, h.Centre, h.Radius, start, end);
    else if (h.Boundary == kDwgHatchEllipse)
        FGate.odaGetHatchEntityEllipse(FOdaHandle, entity, h.Centre, h.Axis, h.Ratio, start, end);
    FFigures->Hatch(*FDovCanvas, h);
}

void TKelDwgIn::Raster(TDwgHandle entity) {
    TEntityImage image;
    FGate.odaGetRasterEntity(FOdaHandle, entity, image.Stored, image.Origin, image.U, image.V);
    FFigures->Image(*FDovCanvas, image);
}

namespace {

// Circles, arcs and plane polylines lie in the object coordinate system of
// their extrusion direction: true when the canvas was given it.
bool SetObjectAxes(IDwgate& gate, TDwgHandle doc, TDwgHandle entity, TDwgConstType kind, TDovCanvas& c) {
    if (kind != dctCIRCLE && kind != dctARC && kind != dctLWPOLYLINE && kind != dct2DPOLYLINE)
        return false;
    const TDwgPoint n = gate.odaGetExtrusion(doc, entity);
    // The direction (0, 0, 1) makes the object system equal to the world system, so the usual flat
    // drawing needs no axes.
    if (n.X == 0 && n.Y == 0 && n.Z == 1)
        return false;
    c.SetAxisComponent(2, 0, n.X);
    c.SetAxisComponent(2, 1, n.Y);
    c.SetAxisComponent(2, 2, n.Z);
    // The direction must be complete before this call, which works out the other two axes from it.
    // Under DXF's arbitrary axis rule the direction (0, 0, -1) gives the X axis (-1, 0, 0), so
    // such a figure appears mirrored.
    c.CalcArbitraryAxis(2);
    return true;
}

void CircleOrArcEntity(IDwgate& gate, TDwgHandle doc, TDwgHandle entity, TDwgConstType kind,
                       TEntityFigures& f, TDovCanvas& c) {
    TDwgPoint m;
    // The angles are filled in for an arc only; a circle passes neither of them on.
    double r = 0, start = 0, end = kTwoPi;
    int32_t flag = 0;
    if (kind == dctCIRCLE)
        gate.odaGetCircleEntity(doc, entity, m, r, flag);
    else
        gate.odaGetArcEntity(doc, entity, m, r, start, end, flag);
    if (kind == dctCIRCLE)
        f.Circle(c, m, r, flag != 0 ? 0x10000 : 0);
    else
        f.Arc(c, m, r, start, end, flag != 0 ? 0x10000 : 0);
}

// A light, 2D or 3D polyline with its bulges; a surface layer's may join
// the surface.
void PolylineEntity(IDwgate& gate, TDwgHandle doc, TDwgHandle entity, TDwgConstType kind, TEntityFigures& f,
                    TDovCanvas& c, bool unionTin) {
    std::vector<TDwgPoint> pts;
    bool closed = false;
    if (kind == dctLWPOLYLINE)
        gate.odaGetLwPolylineEntity(doc, entity, pts, closed);
    else if (kind == dct2DPOLYLINE)
        gate.odaGet2dPolylineEntity(doc, entity, pts, closed);
    else
        gate.odaGet3dPolylineEntity(doc, entity, pts, closed);
    std::vector<double> bulges;
    gate.odaGetPolylineBulges(doc, entity, bulges);
    f.Polyline(c, pts, bulges, closed, unionTin);
}

void ConstructionLineEntity(IDwgate& gate, TDwgHandle doc, TDwgHandle entity, TDwgConstType kind,
                            TEntityFigures& f, TDovCanvas& c) {
    TDwgPoint base, dir;
    if (kind == dctXLINE)
        gate.odaGetXLineEntity(doc, entity, base, dir);
    else
        gate.odaGetRayEntity(doc, entity, base, dir);
    // The last argument tells a ray, which runs one way from its base point, from a construction
    // line, which runs both ways.
    f.ConstructionLine(c, base, dir, kind == dctRAY);
}

} // namespace

// Converts one model-space entity: finds its kind, sets its attributes on the canvas and hands it
// to the matching reader. ReadDrawing calls it once per entity through a callback, so the name
// lookups are cached.
void TKelDwgIn::Entity(TDwgHandle entity) {
    const std::u16string dxf16 = FGate.odaGetDxfName(FOdaHandle, entity);
    auto name =
        std::find_if(FDxfNames.begin(), FDxfNames.end(), [&](const auto& n) { return n.first == dxf16; });
    if (name == FDxfNames.end())
        name = FDxfNames.insert(FDxfNames.end(), {dxf16, Utf16ToUtf8(dxf16)});
    // Messages about the entity are grouped in the log under its DXF name.
    FMsgList.SetSection(name->second);
    const std::u16string cls16 = FGate.odaGetClassName(FOdaHandle, entity);
    // Class names are turned into kinds once each. A plain search is enough, since a drawing uses
    // few different classes.
    auto known = std::find_if(FKinds.begin(), FKinds.end(), [&](const auto& k) { return k.first == cls16; });
    if (known == FKinds.end())
        known = FKinds.insert(FKinds.end(), {cls16, int32_t(KindOf(Utf16ToUtf8(cls16)))});
    const TDwgConstType kind = TDwgConstType(known->second);
    // Unsupported kinds leave before SetAttributes, so they neither change the canvas nor add
    // layers and lines to the caches.
    switch (kind) {
    case dctUnknown:
    case dctPOLYLINE:
    case dctDimension:
        FMsgList.Add("未対応の図形");
        return;
    default:
        break;
    }
    const std::string layer = SetAttributes(entity, kind == dctTEXT);
    const bool tinLayer = SameTextAnsi(layer, "Lu_TIN");
    // Circles, arcs and plane polylines lie in the object coordinate system
    // of their extrusion direction, as the DXF import places them.
    struct TObjectAxes {
        TDovCanvas& C;
        bool Set = false;
        // Runs on every way out of Entity, exceptions included. Without it the next entity would
        // be drawn in this one's tilted system.
        ~TObjectAxes() {
            if (Set)
                C.InitArbitraryAxis();
        }
    } axes{*FDovCanvas};
    axes.Set = SetObjectAxes(FGate, FOdaHandle, entity, kind, *FDovCanvas);
    switch (kind) {
    case dctPOINT: {
        TDwgPoint p;
        FGate.odaGetPointEntity(FOdaHandle, entity, p);
        FFigures->Point(*FDovCanvas, p);
        return;
    }
    case dctLINE: {
        TDwgPoint a, b;
        FGate.odaGetLineEntity(FOdaHandle, entity, a, b);
        FFigures->Line(*FDovCanvas, a, b);
        return;
    }
    case dctCIRCLE:
    case dctARC:
        CircleOrArcEntity(FGate, FOdaHandle, entity, kind, *FFigures, *FDovCanvas);
        return;
    case dctEllipse:
        Ellipse(entity);
        return;
    case dctLWPOLYLINE:
    case dct2DPOLYLINE:
    case dct3DPOLYLINE:
        // A polyline joins the surface only when it lies on the Lu_TIN layer and that layer's
        // union was asked for.
        PolylineEntity(FGate, FOdaHandle, entity, kind, *FFigures, *FDovCanvas, tinLayer && FIsUnionLuTIN);
        return;
    case dct3DFACE:
        Face(entity, tinLayer);
        return;
    case dctPolyFaceMesh:
        PolyFaceMesh(entity);
        return;
    case dctSolid:
        Solid(entity);
        return;
    case dctTEXT:
        Text(entity);
        return;
    case dctSPLINE:
        Spline(entity);
        return;
    case dctHATCH:
        Hatch(entity);
        return;
    case dctRASTER:
        Raster(entity);
        return;
    case dctXLINE:
    case dctRAY:
        ConstructionLineEntity(FGate, FOdaHandle, entity, kind, *FFigures, *FDovCanvas);
        return;
    default:
        return;
    }
}

// Loads the finished drawing back from memory, adjusts its units and writes the output file.
// Returns 0 or the code of the failure. EndWriteData must have been called, so that FDovBytes
// holds the complete drawing.
int32_t TKelDwgIn::AdjustUnits(const std::string& title, bool hasFaces) {
    std::unique_ptr<TPlotCtl, void (*)(TPlotCtl*)> plot(NewPlotCtl(), [](TPlotCtl* p) { DeletePlotCtl(p); });
    try {
        // Read back as a load of the file reads it. Only adjusted and
        // saved: its figures need no numbers.
        FDovBytes->SetPosition(0);
        TBrelReadSkipRec options;
        options.FNoIds = true;
        LoadDrawingStreamChecked(FDovFile, *plot, nullptr, *FDovBytes, options);
    } catch (const std::bad_alloc&) {
        // Running out of memory is caught ahead of std::exception, its base class, to keep its own
        // code.
        ProgressText("変換終了");
        return kDxfInReloadMemory;
    } catch (const std::exception&) {
        ProgressText("変換終了");
        return kDxfInFileError;
    }
    TUnitAdjust a;
    a.SPDivCount = FSPDivCount;
    a.FixedScale = FFixedScale;
    a.UnitFlg = FUnitFlg;
    a.Title = ToAnsi(title).bytes();
    a.StylesByLinearFactor = true;
    a.AllKinds = true;
    // Without a progress bar there is nothing to show and no stop to ask
    // for: the adjustment then does not count the figures first.
    if (FSubProgress) {
        FSubProgress->SetText(u"Adjust Units...");
        // Returns 0 to stop the adjustment and -1 to go on, the same convention as the gate's
        // progress and enumeration callbacks.
        a.Position = [this](int64_t done, int64_t count) -> int32_t {
            FSubProgress->SetLimit(count);
            FSubProgress->SetPosition(done);
            return Stopped() ? 0 : -1;
        };
    }
    // AdjustDrawingUnits reports here the factor it applied, so that the surface below can follow
    // the drawing. 1 means no change.
    double F = 1;
    if (const int32_t r = AdjustDrawingUnits(plot.get(), a, FMsgList, &F); r != 0) {
        // A stopped adjustment leaves the drawing as written before it.
        if (r == kDxfInStopped)
            SaveAsWritten();
        return r;
    }
    // The drawing now lives in plot, so the byte copy is freed before saving instead of being held
    // alongside it.
    FDovBytes.reset();
    try {
        if (!SaveDrawingToFile(FDovFile, plot.get()))
            return kDxfInFileError;
    } catch (const std::exception&) {
        return kDxfInFileError;
    }
    // The surface is kept apart from the drawing and must be scaled by the same factor to stay on
    // top of it, heights included. With F = 1000 the vertex (1.5, 2, 0.3) becomes (1500, 2000,
    // 300).
    if (hasFaces && F != 1.0) {
        TDwaDelaunayList& meshes = FLuxFile->MeshList();
        for (int m = 0; m < meshes.Count(); ++m) {
            TDwaDelaunay& mesh = meshes.GetItems(m);
            for (int i = 0; i < mesh.VertexCount(); ++i) {
                dVertex& v = *mesh.GetVertex(i);
                v.x *= F;
                v.y *= F;
                v.z *= F;
            }
        }
    }
    if (FSubProgress)
        FSubProgress->SetPosition(FSubProgress->GetLimit());
    return 0;
}

// Writes the canvas's bytes unchanged, with the units the drawing came in. FDovBytes must not have
// been released yet.
void TKelDwgIn::SaveAsWritten() {
    const std::vector<uint8_t>& bytes = FDovBytes->Bytes();
    win::SaveFileSafely(FDovFile,
                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The files asked for: a DWG or DXF file to read and a drawing (.dov) in a
// folder that exists; 0 when both are fit, else the code refusing them.
// kind: the log's section of the read ("DWGIN", "DXFIN").
int32_t TKelDwgIn::CheckFiles(const char*& kind) const {
    const bool isDwg = SameFileExt(FDwgFile, ".dwg");
    // Stays null for any other extension, and the test below refuses it. Execute uses kind as a
    // log section only after this check has passed.
    kind = isDwg ? "DWGIN" : SameFileExt(FDwgFile, ".dxf") ? "DXFIN" : nullptr;
    std::error_code ec;
    if (!kind || !fs::is_regular_file(FDwgFile, ec))
        return kDxfInBadInput;
    // A bare file name has an empty folder, which means the current one and is accepted.
    const fs::path folder = fs::path(FDovFile).parent_path();
    if (FDovFile.empty() || !SameFileExt(FDovFile, ".dov") ||
        (!folder.empty() && !fs::is_directory(folder, ec)))
        return kDxfInBadOutput;
    if (isDwg && !FGate.DwgDecoderAvailable()) {
        // The release is read for the debug log only. The caller gets the same code as for any
        // other unfit input.
        const std::string release = ReadDwgRelease(FDwgFile);
        ImportDebugLog("DWG drawing not decoded (no DWG library), release " +
                       (release.empty() ? std::string("unknown") : release) + ": " + FDwgFile);
        return kDxfInBadInput;
    }
    return 0;
}

// The state of one conversion, fresh: the tables' dictionaries, the surface
// file with its merged faces, the progress window.
void TKelDwgIn::BeginConversion() {
    FLineTypeDict.Clear();
    FTextStyleDict.Clear();
    FLayerDict.Clear();
    FTTFFontDict.clear();
    FFontFull = false;
    FFaces = 0;
    // The new surface file replaces the one of an earlier run, and with it the meshes that
    // FUnion3DFace works on, which is why that object is made anew below.
    FLuxFile = std::make_unique<TLuxFile>();
    {
        TDwaDelaunayList& meshes = FLuxFile->MeshList();
        // This must be the first mesh, since FinishDrawing fetches it back as item 0.
        const int i = meshes.Emplace();
        meshes.GetAttr(i).Name = "ExistingGround";
        TDwaDelaunay& mesh = meshes.GetItems(i);
        // The merger works directly on this mesh's net and vertex list, so faces added through
        // MergeFace end up in FLuxFile.
        FUnion3DFace = std::make_unique<TDwaUnion3DFace>(mesh.Tin(), mesh.VertexList());
        FUnion3DFace->SetUnitFlg(FUnitFlg);
    }
    if (FIProgress) {
        FIProgress->ProgressStart("進行状況 - " + FDwgFile);
        if (IBrelProgressItem* i = FIProgress->GetProgress(0)) {
            // The limit that the positions given to Done are measured against.
            i->SetLimit(100);
            i->SetPosition(0);
        }
        ResetSub();
        FIProgress->Show();
    }
}

// OPEN to ENTITIES: the drawing opened, checked, exploded and purged, then
// its tables and model-space entities converted. A stop, an allocation
// failure or a reader's error ends it with its code in run.
void TKelDwgIn::ReadDrawing(const char* kind, TRun& run) {
    // These are references into run, so what was reached before an exception is still there for
    // the stages that follow.
    int32_t& result = run.Result;
    std::string& cause = run.Cause;
    bool& opened = run.Opened;
    std::string& title = run.Title;
    try {
        // These callbacks capture this, while the gate may live longer than the importer.
        // CloseDrawing takes them back.
        FGate.odaSetProgressProc(
            [this](const std::u16string& t) {
                if (FSubProgress)
                    FSubProgress->SetText(t);
            },
            [this](int64_t done, int64_t total) -> int32_t {
                if (!FSubProgress)
                    return -1;
                FSubProgress->SetLimit(total);
                FSubProgress->SetPosition(done);
                return Stopped() ? 0 : -1;
            },
            [this] {
                if (FSubProgress)
                    FSubProgress->SetPosition(FSubProgress->GetLimit());
            });
        FGate.odaSetWarnMessageProc([this](const std::u16string* section, const std::u16string& m) {
            // A message without a section stays in the section of the current step.
            if (section)
                FMsgList.SetSection(Utf16ToUtf8(*section));
            FMsgList.Add(Utf16ToUtf8(m));
        });
        // The font list has to be ready before the STYLE step, where TextStyleRecord looks faces
        // up in it.
        FWindowsFontDict.EnumWindowsFont(FontSource() ? FontSource()() : std::vector<TFontFamilyNames>{});
        // Becomes the drawing's title, for example: DWGIN from "plan.dwg".
        title = std::string(kind) + " from \"" + fs::path(FDwgFile).filename().string() + "\"";
        // The window cannot be closed during opening and checking. Both the normal path and the
        // handler below enable the button again, or it would stay disabled after a failure.
        if (FIProgress)
            FIProgress->EnabledCloseButton(false);
        try {
            Step("OPEN", "図面ファイル読み込み中...");
            FOdaHandle = FGate.odaOpenDWG(FDwgFile);
            Done(10);
            Step("AUDIT", "図面内容確認中...");
            FGate.odaAudit(FOdaHandle);
            Done(20);
        } catch (...) {
            if (FIProgress)
                FIProgress->EnabledCloseButton(true);
            throw;
        }
        // Set only after the check too. A drawing that opened but failed the check has a handle
        // while opened is false, so CloseDrawing tests the handle itself.
        opened = true;
        try {
            if (FIProgress)
                FIProgress->EnabledCloseButton(true);
            FGate.odaSetIoState(FOdaHandle, 0, !FIsUnion3DFace);
            FGate.odaSetIoState(FOdaHandle, 1, FSupFullColor);
            FGate.odaDisabledUndoRecording(FOdaHandle, true);
            Step("EXPLODE", "複合図形分解中...");
            FGate.odaExplodeKel(FOdaHandle, true);
            Done(30);
            // Stopped is asked after each step, because a callback returning 0 only ends that step
            // and does not throw.
            if (Stopped())
                throw EStop();
            Step("PURGE", "不要項目整理中...");
            FGate.odaPurgeAll(FOdaHandle, true);
            Done(40);
            if (Stopped())
                throw EStop();
            // Writing starts here. A stop before this point leaves FWriting false, so there is no
            // write to end.
            BeginDrawing(title);
            // Each record of a table or of the model space read until the user stops.
            const auto untilStopped = [this](void (TKelDwgIn::*read)(TDwgHandle)) {
                // Wraps a record reader as an enumeration callback: -1 asks for the next record
                // and 0 ends the enumeration.
                return [this, read](TDwgHandle h) {
                    if (Stopped())
                        return 0;
                    (this->*read)(h);
                    return -1;
                };
            };
            Step("LINETYPE", "線種読み込み中...");
            // Line types come before layers, whose dictionary refers to the line type dictionary.
            FGate.odaEnumLinetypeTbl(FOdaHandle, untilStopped(&TKelDwgIn::LineTypeRecord));
            Done(50);
            if (Stopped())
                throw EStop();
            Step("STYLE", "文字種読み込み中...");
            FGate.odaEnumTextStyleTbl(FOdaHandle, untilStopped(&TKelDwgIn::TextStyleRecord));
            Done(60);
            if (Stopped())
                throw EStop();
            Step("LAYER", "画層読み込み中...");
            FGate.odaEnumLayerTbl2(FOdaHandle, untilStopped(&TKelDwgIn::LayerRecord));
            Done(70);
            if (Stopped())
                throw EStop();
            Step("ENTITIES", "図形読み込み中...");
            // By now the line types, styles and layers are known, and SetAttributes can find them
            // by name.
            FGate.odaEnumModelSpaceEntity(FOdaHandle, untilStopped(&TKelDwgIn::Entity));
            Done(80);
            // An enumeration cut short by the user returns like a finished one, so success is
            // recorded only after asking once more.
            if (!Stopped())
                result = 0;
        } catch (const EStop&) {
        }
    } catch (const EStop&) {
    } catch (const std::bad_alloc&) {
        result = kDxfInMemory;
    } catch (const EStreamError& e) {
        // A stream error keeps its text in the log and gets the file error code. Only errors of
        // the general kind below pass their text on as the cause.
        FMsgList.Add(e.what());
        result = kDxfInFileError;
    } catch (const std::exception& e) {
        FMsgList.Add(e.what());
        result = kDxfInOther;
        cause = e.what();
    }
}

// CLOSE: the drawing and the library's callbacks let go.
void TKelDwgIn::CloseDrawing(TRun& run) {
    int32_t& result = run.Result;
    std::string& cause = run.Cause;
    const bool opened = run.Opened;
    try {
        if (opened) {
            FMsgList.SetSection("CLOSE");
            ProgressText(Stopped() ? "中断処理中..." : "図面ファイルクローズ中...");
            Done(90);
        }
        // Tests the handle and not opened, since a failed check leaves an open drawing behind.
        if (FOdaHandle)
            FGate.odaDestroyDWG(FOdaHandle);
        // Keeps the destructor from destroying the drawing a second time.
        FOdaHandle = 0;
        // The shared gate outlives this importer, so callbacks left in it would refer to a
        // destroyed object.
        FGate.odaSetWarnMessageProc(nullptr);
        FGate.odaSetProgressProc(nullptr, nullptr, nullptr);
    } catch (const std::exception& e) {
        FMsgList.Add(e.what());
        // An error while closing counts only if the reading went well; otherwise the first failure
        // stays as the result.
        if (result == 0) {
            result = kDxfInOther;
            cause = e.what();
        }
    }
}

// A failed or stopped conversion removes its drawing; a finished one gets
// the merged faces and point clouds, its paper, its units adjusted and its
// surface file.
void TKelDwgIn::FinishDrawing(TRun& run) {
    int32_t& result = run.Result;
    std::string& cause = run.Cause;
    bool& keepDrawing = run.KeepDrawing;
    const std::string& title = run.Title;
    std::error_code ec;
    try {
        if (Stopped() && result == 0x1000001)
            result = kDxfInStopped;
        if (result != 0) {
            // A stop by the user takes precedence over an error code already recorded.
            if (result == 0x1000001 || Stopped())
                result = kDxfInStopped;
            if (FWriting) {
                FWriting = false;
                try {
                    // The write is ended before its stream is released. The conversion has failed
                    // already, so another error here changes nothing.
                    FDovCanvas->EndWriteData();
                } catch (...) {
                }
            }
            FDovBytes.reset();
            fs::remove(FDovFile, ec);
        } else {
            // The "ExistingGround" mesh that BeginConversion put in first and MergeFace has been
            // filling.
            TDwaDelaunay& mesh = FLuxFile->MeshList().GetItems(0);
            const bool hasFaces = FFaces > 0;
            if (hasFaces) {
                // The merged faces as a triangle net on the TIN layer.
                FDovCanvas->LineNo = 0;
                FDovCanvas->Color = 4;
                FDovCanvas->SetLayerNo(LU_TIN);
                for (TFaceLoop* F : mesh.Tin().Faces()) {
                    // Only triangles are drawn; loops of the net with another number of edges are
                    // passed over.
                    if (F->EdgeCount() != 3)
                        continue;
                    TPointX q[3];
                    for (int i = 0; i < 3; ++i) {
                        // The start points of a loop's three edges are its three corners, in order
                        // around the triangle.
                        const dVertex& v = F->Edge(i)->FStart->Vertex;
                        q[i] = TPointX(v.x, v.y, v.z);
                    }
                    FDovCanvas->PlotPolygonZ(3, q);
                }
            }
            // Point clouds go out after the entities have been read, and must be drawn before
            // EndWriteData closes the drawing.
            FFigures->PlotPointClouds(*FDovCanvas);
            FMsgList.SetSection("UNIT");
            ProgressText("図面単位調整中...");
            ResetSub();
            const TDiskSetPaper a1{1189, 841, 0, 0, 0, 0, 1};
            // The view is centred on the landscape A1 sheet: 594.5 and 420.5 are half of 1189 and
            // 841.
            FDovCanvas->addViewAngle(1, 1000, "A1横", 594.5, 420.5, 0, 0, 0, &a1);
            FWriting = false;
            FDovCanvas->EndWriteData();
            result = AdjustUnits(title, hasFaces);
            FDovBytes.reset();
            // A stopped adjustment leaves the drawing as written before it.
            keepDrawing = result == kDxfInStopped;
            // Saved after AdjustUnits, which scales the mesh, so that the surface has the
            // drawing's units.
            if (hasFaces)
                FLuxFile->SaveToFile(fs::path(FDovFile).replace_extension(".lux").string());
        }
        ProgressText("変換終了");
        ResetSub();
    } catch (const std::bad_alloc&) {
        result = kDxfInMemory;
    } catch (const EStreamError& e) {
        FMsgList.Add(e.what());
        result = kDxfInFileError;
    } catch (const std::exception& e) {
        FMsgList.Add(e.what());
        result = kDxfInOther;
        cause = e.what();
    }
}

// The progress window's last word and its log.
void TKelDwgIn::ReportEnd(const TRun& run) {
    const int32_t result = run.Result;
    const std::string& cause = run.Cause;
    if (FIProgress) {
        if (result == 0)
            FIProgress->ProgressEnd("正常に読み込まれました", &FMsgList.Lines());
        else
            // A failure whose cause is known ends with it.
            FIProgress->ErrorEnd(result == kDxfInStopped ? "読み込み処理をキャンセルしました"
                                 : result == kDxfInOther && !cause.empty() ? "ERROR:" + cause
                                                                           : DwgInCodeText(result),
                                 &FMsgList.Lines());
        ResetSub();
        FIProgress->Hide();
    }
}

namespace {

// The earlier drawing at the output and its surface file, set aside in
// their folder while the conversion writes there, and put back when it ends
// without a drawing: a refused, failed or stopped import loses nothing.
class TEarlierOutput {
public:
    explicit TEarlierOutput(const std::string& dov) {
        namespace fs = std::filesystem;
        // The drawing and its surface file belong together, so both are set aside and both come
        // back.
        for (const fs::path& f : {fs::path(dov), fs::path(dov).replace_extension(".lux")}) {
            std::error_code ec;
            // symlink_status looks at the link itself, so even a link whose target is gone counts
            // as an existing file.
            if (!fs::exists(fs::symlink_status(f, ec)))
                continue;
            // Looks for a free name such as "plan.dov.earlier-4711-0", counting up to 99 when
            // names are taken. The process number keeps two running imports apart.
            for (int n = 0; n < 100; ++n) {
                fs::path aside = f;
                aside += ".earlier-" + std::to_string(::getpid()) + "-" + std::to_string(n);
                if (fs::exists(fs::symlink_status(aside, ec)))
                    continue;
                // The new name lies in the same folder, so this is a plain rename with no data
                // copied.
                fs::rename(f, aside, ec);
                // Only files really moved are remembered. One that could not be renamed stays in
                // place and is not touched by Drop or the destructor.
                if (!ec)
                    FAside.emplace_back(f, aside);
                break;
            }
        }
    }
    TEarlierOutput(const TEarlierOutput&) = delete;
    TEarlierOutput& operator=(const TEarlierOutput&) = delete;
    // The conversion kept its drawing: the earlier files go.
    void Drop() noexcept {
        std::error_code ec;
        for (const auto& [f, aside] : FAside)
            std::filesystem::remove(aside, ec);
        // With the list empty the destructor has nothing to put back, so the new drawing stays.
        FAside.clear();
    }
    // Runs however Execute ends, exceptions included. Any new file in the place is removed before
    // the earlier one is renamed back.
    ~TEarlierOutput() {
        std::error_code ec;
        for (const auto& [f, aside] : FAside) {
            std::filesystem::remove(f, ec);
            std::filesystem::rename(aside, f, ec);
        }
    }

private:
    // Pairs of the original path and the path the file waits under.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> FAside;
};

} // namespace

int32_t TKelDwgIn::Execute() {
    FMsgList.Clear();
    FCause.clear();
    const char* kind = nullptr;
    // Refused input returns before any file is moved or the progress window is started, so nothing
    // needs undoing or reporting.
    if (const int32_t refused = CheckFiles(kind))
        return refused;
    // Must stand ahead of the conversion, which deletes and overwrites the files at these paths.
    TEarlierOutput earlier(FDovFile);
    BeginConversion();
    FMsgList.SetSection(kind);
    TRun run;
    ReadDrawing(kind, run);
    // Closing and finishing run after a failed read as well: the first frees the gate's drawing,
    // the second ends the write and cleans up the output.
    CloseDrawing(run);
    FinishDrawing(run);
    // A failure removes the new drawing and lets earlier put the old files back when this function
    // returns. A finished drawing, or one kept after a stop, replaces them for good.
    if (run.Result != 0 && !run.KeepDrawing) {
        std::error_code ec;
        fs::remove(FDovFile, ec);
    } else {
        earlier.Drop();
    }
    // The cause is handed on for the general error only; the other codes speak for themselves.
    if (run.Result == kDxfInOther)
        FCause = run.Cause;
    ReportEnd(run);
    return run.Result;
}

} // namespace kel

using namespace kel;

namespace kel {

// Spreads the bits of the exported function's Flags over named options. Bits not tested here are
// ignored, and the remaining options keep their defaults.
TDwgInOptions DwgInOptionsOfFlags(int32_t flags) {
    TDwgInOptions o;
    o.Millimetres = (flags & 1) != 0;
    o.UnionFaces = (flags & kDwgInUnionFaces) != 0;
    o.FullColor = (flags & kDwgInFullColor) != 0;
    o.UnionLuTin = (flags & kDwgInUnionLuTin) != 0;
    return o;
}

int32_t DwgImportFile(const std::string& dwg, const std::string& dov, const TDwgInOptions& options,
                      std::string* cause) {
    // A DXF file goes through the DXF backend, a DWG file through the
    // library's own; without a library, a DWG file of a release our reader
    // reads goes through the DXF backend too, which reads it.
    const bool ours = SameFileExt(dwg, ".dwg") && !Dwgate().DwgDecoderAvailable() &&
                      dwgfile::DwgReleaseRead(ReadDwgRelease(dwg));
    // Declared ahead of in, which keeps a reference to the gate, so the backend is destroyed after
    // the importer.
    std::unique_ptr<IDwgate> dxf = SameFileExt(dwg, ".dxf") || ours ? NewDxfDwgate() : nullptr;
    TKelDwgIn in(dxf ? *dxf : Dwgate());
    in.FIProgress = options.Progress;
    // The sub-bar is added to the caller's window. Without a window both pointers stay null and
    // the run shows nothing and cannot be stopped.
    in.FSubProgress = options.Progress ? options.Progress->AddProgress() : nullptr;
    in.SetDwgFile(dwg);
    in.SetDovFile(dov);
    in.FUnitFlg = options.Millimetres ? 1 : 0;
    in.FIsUnion3DFace = options.UnionFaces;
    in.FSupFullColor = options.FullColor;
    in.FIsUnionLuTIN = options.UnionLuTin;
    in.FFixedScale = 0;
    in.SetSPDivCount(options.SpDivCount);
    in.FSimplyCapa = options.Tolerance;
    const int32_t result = in.Execute();
    // Set on success too, when it becomes empty, so the caller does not see a text from an earlier
    // import.
    if (cause)
        *cause = in.Cause();
    return result;
}

} // namespace kel

// The exported entry point. The work runs inside CBoundary, with kDxfInOther as its error code. A
// null file name becomes an empty one; an empty DwgFile has no fitting extension and is refused by
// CheckFiles.
std::int32_t brelDwgIn(const char16_t* DwgFile, const char16_t* DovFile, std::int32_t Flags,
                       std::int32_t SPDivCount, IBrelProgress* Progress, double SimplyCapa) {
    return CBoundary(kDxfInOther, [&] {
        TDwgInOptions options = DwgInOptionsOfFlags(Flags);
        options.SpDivCount = SPDivCount;
        options.Progress = Progress;
        options.Tolerance = SimplyCapa;
        return DwgImportFile(DwgFile ? Utf16ToUtf8(DwgFile) : std::string(),
                             DovFile ? Utf16ToUtf8(DovFile) : std::string(), options);
    });
}
