#include "export/sxf/SxfExport.h"

#include "core/base/ScopedSetter.h"
#include "core/values/ToleranceMath.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFind.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/DxfOption.h"
#include "engine/sxf/SxfLibrary.h"
#include "export/options/OutSwitches.h"
#include "export/sxf/SxfFeatureWrite.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/FileErrors.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kel {

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;
const char kCaption[] = "SXF出力";

// Held in a function, so that a library loading this one may install it
// from its own static start whatever the order of the starts.
TSxfMessageSink& Sink() {
    static TSxfMessageSink sink;
    return sink;
}
std::function<void()> gLoader;
std::vector<std::string> gLastLog;
std::function<void(const std::string&)> gStepObserver;

void EnterStep(std::string& step, const char* name) {
    step = name;
    if (gStepObserver)
        gStepObserver(step);
}

void Show(const std::string& text, const std::string& caption) {
    if (Sink())
        Sink()(text, caption);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

// The library's pending message as one line (UTF-8), or empty.
std::string PopLibraryMessage() {
    char t1[kSxfTextSize] = {}, t2[kSxfTextSize] = {};
    int32_t code = 0, flag = 0;
    std::string all;
    while (SXF_PopMsgEx(t1, code, t2, flag) == 0) {
        std::string line = FromAnsi(std::string_view(t1, strnlen(t1, sizeof t1))) + " : " +
                           std::to_string(code) + " : " +
                           FromAnsi(std::string_view(t2, strnlen(t2, sizeof t2)));
        all += all.empty() ? line : "\r\n" + line;
    }
    return all;
}

double Deg360(double rad) {
    double d = NormalizeRad(rad) * 180 / kPi;
    return d >= 360 ? d - 360 : d;
}

// ---- tables

// The SXF code of a predefined colour name (0 for none).
int32_t PreColourCode(const std::string& name) {
    static const char* const kNames[16] = {
        "black",    "red",   "green",  "blue",       "yellow",    "magenta",  "cyan",      "white",
        "deeppink", "brown", "orange", "lightgreen", "lightblue", "lavender", "lightgray", "darkgray"};
    for (int32_t i = 0; i < 16; ++i)
        if (SameTextAnsi(name, kNames[i]))
            return i + 1;
    return 0;
}

void LogTableFailure(const char* what) {
    const std::string m = PopLibraryMessage();
    SxfLog(std::string(what) + (m.empty() ? std::string() : " : " + m));
}

} // namespace

// The collected tables into the open file, their SXF numbers recorded.
void WriteSxfTables(TTablesRec& T) {
    // Layers.
    for (const auto& [name, layer] : T.LayerTable()) {
        TLayer_Struct r{};
        SetSxfText(r.name, name.substr(0, 256));
        r.lflag = layer->bVisible != 0 ? 1 : 0;
        const int32_t n = SXF_write_table(sxfTblLayer, &r);
        if (n > 0)
            T.SetLayerNo(name, n);
        else
            LogTableFailure("SXF_write_table(レイヤ)");
    }
    // Line types.
    for (int32_t i = 0; i < T.SXFLStyleTbl.Count(); ++i) {
        TSXFLTypeRec* e = T.SXFLStyleTbl.GetItems(i);
        int32_t n = 0;
        if (!e->bDefault) {
            TUserdefined_Linetype_Struct r{};
            SetSxfText(r.name, e->LStyle.LTypeName);
            r.segment = std::min(e->LStyle.PtnCnt, 8);
            for (int32_t k = 0; k < r.segment; ++k)
                r.pitch[k] = std::fabs(e->LStyle.PtnLen[k]);
            n = SXF_write_table(sxfTblUserLinetype, &r);
        } else if (e->bReferred) {
            TPredefined_Linetype_Struct r{};
            SetSxfText(r.name, e->LStyle.LTypeName);
            n = SXF_write_table(sxfTblPreLinetype, &r);
        } else {
            continue;
        }
        if (n > 0)
            e->SXFLStyleNo = n;
        else
            LogTableFailure("SXF_write_table(線種)");
    }
    // Fonts, written without the mark of vertical writing.
    for (const auto& entry : T.FontTable()) {
        const std::string& name = entry.first;
        TText_Font_Struct r{};
        SetSxfText(r.name, !name.empty() && name[0] == '@' ? name.substr(1) : name);
        const int32_t n = SXF_write_table(sxfTblFont, &r);
        if (n > 0)
            T.SetFontNo(name, n);
        else
            LogTableFailure("SXF_write_table(フォント)");
    }
    // Colours: entries of one key share a number.
    std::map<std::string, int32_t> keys;
    auto lowerKey = [](std::string k) {
        for (auto& c : k)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return k;
    };
    for (int32_t i = 0; i < T.SXFColorTbl.Count(); ++i) {
        TSXFColorRec* e = T.SXFColorTbl.GetItems(i);
        const std::string key = lowerKey(e->GetKey());
        if (const auto it = keys.find(key); it != keys.end()) {
            e->SXFCOLOR = it->second;
            continue;
        }
        int32_t n = -1;
        if (!e->bDefault) {
            TUserdefined_Colour_Struct r{e->R, e->G, e->B};
            n = SXF_write_table(sxfTblUserColour, &r);
            if (n <= 0) {
                LogTableFailure("SXF_write_table(色)");
                n = 1;
            }
        } else if (e->bReferred && !e->ColorName.empty()) {
            // The predefined colours are the library's own codes 1 to 16.
            n = PreColourCode(e->ColorName);
            if (n <= 0) {
                SxfLog("既定色(" + e->ColorName + ")がありません");
                n = 1;
            }
        }
        if (n >= 0) {
            e->SXFCOLOR = n;
            keys.emplace(key, n);
        }
    }
    // Line widths.
    for (int32_t i = 0; i < T.SXFLWTbl.Count(); ++i) {
        TSXFLineWeightRec* e = T.SXFLWTbl.GetItems(i);
        if (e->bDefault && !e->bReferred)
            continue;
        TLine_Width_Struct r{e->LineWeight * 0.01};
        int32_t n = SXF_write_table(sxfTblWidth, &r);
        if (n <= 0) {
            LogTableFailure("SXF_write_table(線幅)");
            n = 1;
        }
        e->SXFLineWeightNo = n;
    }
}

namespace {

// ---- layers hidden for the export

struct TBkLayerVisible {
    TSetLayer* lpLayer;
    int32_t Visible;
};

class TBkLayerVisibleList {
public:
    void Add(const TDovList_p* OutPlot, int32_t ALayerNo, bool ANewVisible) {
        for (int32_t i = 0; i < OutPlot->nN; ++i) {
            TPlotCtl* p = OutPlot->lpPlot[i];
            TSetLayer* l = p && ALayerNo < kLayerCount ? p->lpLayer[ALayerNo] : nullptr;
            if (!l)
                continue;
            FList.push_back({l, l->bVisible});
            l->bVisible = l->bVisible != 0 && ANewVisible ? -1 : 0;
        }
    }
    void Restore() noexcept {
        for (const TBkLayerVisible& b : FList)
            b.lpLayer->bVisible = b.Visible != 0 ? -1 : 0;
        FList.clear();
    }
    ~TBkLayerVisibleList() { Restore(); }

private:
    std::vector<TBkLayerVisible> FList;
};

// ---- the assembly step

// A world point (survey axes) on the sheet of the view.
void WorldToSheet(const TSetViewAngle& V, double east, double north, bool subtract, double& x, double& y) {
    const double e = east - (subtract ? V.dY : 0), n = north - (subtract ? V.dX : 0);
    const double c = std::cos(V.dAngle), s = std::sin(V.dAngle);
    const double u = e * c + n * s, v = n * c - e * s;
    const double k = 1000.0 / V.nScale;
    x = u * k + (subtract ? V.dOrgX : 0);
    y = v * k + (subtract ? V.dOrgY : 0);
}

TSxfPlacement PaperPlacement(const TSetViewAngle& V, const TSfigloc_Struct& L) {
    TSxfPlacement P;
    P.ratio = L.ratio_x * 1000 / V.nScale;
    P.angle = Deg360(L.angle * kPi / 180 - V.dAngle);
    WorldToSheet(V, L.x, L.y, true, P.x, P.y);
    return P;
}

struct TSFigPapInfo {
    TSFigShapesList ShapesList;
    std::vector<TPaperSheetInfo> PapSheet;
    TSXFCurveIDTable CurveIDTbl;
};

TOutParamRec ParamOf(TPlotCtl* D, TDxfOutInfo* F) {
    TOutParamRec p;
    p.lpView = D->lpViewAngle[0];
    p.lpPlot = D;
    p.FieldAlign = F;
    return p;
}

// Where the paper sheets place a composite figure of flag 3: the placement
// of the sheet's figure locate that names it.
bool FindPaperPlacement(const TSetViewAngle& V, const TSFigPapInfo& I, const TSFigShapes& S,
                        TSxfPlacement& P) {
    TSxfExportState& st = SxfState();
    for (const TPaperSheetInfo& E : I.PapSheet) {
        const TSFigShapes* sheet = I.ShapesList.GetItems(E.PapIdx);
        for (int32_t k = 0; sheet && k < sheet->Count(); ++k) {
            const TSFigShape* sh = sheet->GetItems(k);
            if (!sh || !sh->lpStruct ||
                SxfFeatureNameToType(std::string_view(
                    sh->FeatureName, strnlen(sh->FeatureName, sizeof sh->FeatureName))) != fnSFIG_LOCATE)
                continue;
            const auto& L = *static_cast<const TSfigloc_Struct*>(sh->lpStruct);
            if (SameTextAnsi(st.Tables.NewSFigName(SxfText(L.name).bytes()), S.Name().bytes())) {
                P = PaperPlacement(V, L);
                return true;
            }
        }
    }
    return false;
}

// A composite figure (flags 1 to 4): its name record, then its shapes.
void WriteComposedFigure(TPlotCtl* D, TDxfOutInfo* root, TSFigPapInfo& I, const TSFigShapes& S,
                         const TSetViewAngle& V, const fs::path& target, bool& rasterWritten) {
    TSxfExportState& st = SxfState();
    const int32_t flg = S.Flg();
    TSxfPlacement P{0, 0, 0, 1000.0 / V.nScale};
    const bool placed = flg == 3 && FindPaperPlacement(V, I, S, P);
    // A figure of one raster shape is the export's raster figure.
    std::string name = S.Name().bytes();
    if (S.Count() == 1 && S.GetItems(0) && S.GetItems(0)->IsRaster) {
        const std::string renamed = "$$RASTER$$" + ToAnsi(target.stem().string() + ".tif").bytes();
        st.Tables.AddRenameList(name, renamed);
        name = renamed;
        rasterWritten = true;
    }
    TSfigorg_Struct r{};
    SetSxfText(r.name, name);
    r.flag = flg;
    SXF_write_assembly_name(sxfAsmSfig, &r);
    WriteSFigShapes(D, root, I.CurveIDTbl, S, P, placed);
}

// A composite curve: its name record with the curve's colour, style and
// width, its number kept for the shapes that refer to it, then its shapes.
void WriteCompositeCurve(TPlotCtl* D, TDxfOutInfo* root, TSFigPapInfo& I, const TSFigShapes& S,
                         double ratio) {
    TSxfExportState& st = SxfState();
    TCcurve_Org_Struct c{};
    c.color = st.Tables.SearchColorTbl(S.color());
    const TSetLine* s = S.Ltype() >= 0 && S.Ltype() < kStyleCount ? D->lpLine[S.Ltype()] : nullptr;
    if (s) {
        TSXFLineStyle ls;
        ls.LTypeName.assign(s->szName, strnlen(s->szName, sizeof s->szName));
        ls.PtnCnt = std::clamp(s->PtnCnt, 0, 10);
        for (int32_t k = 0; k < ls.PtnCnt; ++k)
            ls.PtnLen[k] = s->PtnLen[k];
        c.type = st.Tables.SearchLStyle_Ptn(ls);
        c.line_width = st.Tables.SearchLW(GetLineWeightOf(s));
    } else {
        c.type = c.line_width = 1;
    }
    c.flag = S.LineVisible();
    const int32_t n = SXF_write_assembly_name(sxfAsmCurve, &c);
    try {
        I.CurveIDTbl.Add(S.CurveID(), n);
    } catch (const EKelError&) {
        SxfLog("複合曲線の番号(" + std::to_string(S.CurveID()) + ")が重複しています");
    }
    WriteSFigShapes(D, root, I.CurveIDTbl, S, TSxfPlacement{0, 0, 0, ratio}, false);
}

// The drawing's own composite figures and curves.
void WriteDrawingSFigs(TPlotCtl* D, TDxfOutInfo* root, TSFigPapInfo& I, const TSetViewAngle& V,
                       const fs::path& target, bool& rasterWritten) {
    const double ratio = 1000.0 / V.nScale;
    for (int32_t i = 0; i < I.ShapesList.Count(); ++i) {
        const TSFigShapes* S = I.ShapesList.GetItems(i);
        if (!S)
            continue;
        const int32_t flg = S->Flg();
        if (flg >= 1 && flg <= 4)
            WriteComposedFigure(D, root, I, *S, V, target, rasterWritten);
        else if (flg == kSFigFlagCurve)
            WriteCompositeCurve(D, root, I, *S, ratio);
    }
}

// One block as a composite figure: the export's first raster, the block's
// name record, its fills (or their outlines), then its figures.
void WriteBlockSFig(TPlotCtl* D, TBlock* B, bool& rasterWritten, TLineRunClip& run) {
    TSxfExportState& st = SxfState();
    TDxfOutInfo* F = st.Fields.GetField(B);
    const TOutParamRec param = ParamOf(D, F);
    // The first raster of the export becomes its raster composite figure.
    if (!rasterWritten)
        for (THeader* h = B->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_DIBDATA) {
                rasterWritten = true;
                const std::string name = WriteSxfRaster(param, h);
                if (!name.empty())
                    st.Tables.AddDibSFigName(h, name);
                break;
            }
    std::vector<TTempSolidInfo> solids;
    std::vector<THeader*> outlines;
    for (THeader* h = B->lpTop; h; h = h->lpNext)
        if (h->nType == BREL_HATCHSOLID) {
            if (GetHatchSolid())
                CollectSxfSolids(param, h, solids);
            else
                outlines.push_back(h);
        }
    TSfigorg_Struct r{};
    SetSxfText(r.name, std::string(B->szName, strnlen(B->szName, sizeof B->szName)));
    r.flag = 2;
    SXF_write_assembly_name(sxfAsmSfig, &r);
    for (const TTempSolidInfo& s : solids)
        WriteSxfFillArea(param, s);
    for (THeader* h : outlines)
        WriteSxfSolidOutlines(param, h);
    for (THeader* h = B->lpTop; h;)
        h = WriteSxfFigures(param, h, run);
}

// The drawing's blocks that go out, each a composite figure; their names
// gathered for the placements.
void WriteDrawingBlocks(TPlotCtl* D, bool clipOut, bool& rasterWritten,
                        std::vector<std::string>& blockNames) {
    TLineRunClip run;
    for (TBlock* B = D->lpTopBlock; B; B = B->lpNext) {
        if (!B->lpTop)
            continue;
        const int32_t state = brelBlockSxfState(B);
        if ((!clipOut && state != 0) || (clipOut && state != 0 && state != 6))
            continue;
        blockNames.emplace_back(B->szName, strnlen(B->szName, sizeof B->szName));
        WriteBlockSFig(D, B, rasterWritten, run);
    }
}

// The sheet, its size in the paper's direction.
TSheet_Struct WriteSheet(const TSetViewAngle& V) {
    TSheet_Struct sheet{};
    SetSxfText(sheet.name, "sheet");
    sheet.SheetType = 9;
    sheet.orient = V.PaperSize.nDirect;
    if (V.PaperSize.nDirect == 0) {
        sheet.x = int32_t(std::trunc(V.PaperSize.nWidth));
        sheet.y = int32_t(std::trunc(V.PaperSize.nHeight));
    } else {
        sheet.x = int32_t(std::trunc(V.PaperSize.nHeight));
        sheet.y = int32_t(std::trunc(V.PaperSize.nWidth));
    }
    SXF_write_assembly_name(sxfAsmSheet, &sheet);
    return sheet;
}

// The shapes of the drawings' paper sheets, on the sheet.
void WritePaperSheetShapes(const TSetViewAngle& V, const TDovList_p* OutPlot,
                           const std::vector<std::unique_ptr<TSFigPapInfo>>& infos) {
    TSxfExportState& st = SxfState();
    for (int32_t di = 0; di < OutPlot->nN; ++di) {
        TPlotCtl* D = OutPlot->lpPlot[di];
        if (!D)
            continue;
        TSFigPapInfo& I = *infos[size_t(di)];
        for (const TPaperSheetInfo& E : I.PapSheet)
            if (const TSFigShapes* S = I.ShapesList.GetItems(E.PapIdx))
                WriteSFigShapes(D, st.Fields.GetRootField(D), I.CurveIDTbl, *S, PaperPlacement(V, E.SfigLoc),
                                false);
    }
}

// One placement per block.
void WriteBlockPlacements(const TSetViewAngle& V, const std::vector<std::string>& blockNames) {
    TSxfExportState& st = SxfState();
    TSfigloc_Struct loc{};
    // Layer codes start at 1: a placement on layer 0 would not be written.
    loc.layer = 1;
    loc.angle = Deg360(-V.dAngle);
    loc.ratio_x = loc.ratio_y = nubRecipd(V.nScale);
    double u, v;
    WorldToSheet(V, V.dY, V.dX, false, u, v);
    loc.x = V.dOrgX - u;
    loc.y = V.dOrgY - v;
    for (const std::string& n : blockNames) {
        std::string name = st.Tables.NewSFigName(n);
        SetSxfText(loc.name, name.substr(0, 256));
        SXF_write_next_feature("SFIG_LOCATE", &loc);
    }
}

// Paper frames, in sheet millimetres, unclipped.
void WritePaperFrames(TPlotCtl* lpPlot, TDxfOutInfo* Field, const TSheet_Struct& sheet) {
    const TSetViewAngle& V = *lpPlot->lpViewAngle[0];
    const int32_t clip = Field->ClipFlg;
    Field->ClipFlg = 0;
    struct TClip {
        TDxfOutInfo* F;
        int32_t c;
        ~TClip() { F->ClipFlg = c; }
    } keepClip{Field, clip};
    TBlock* first = lpPlot->lpTopBlock;
    const double sx = sheet.x, sy = sheet.y;
    const TDiskSetPaper& pp = V.PaperSize;
    for (int k = 0; k < 2 && first; ++k) {
        const TLineState& ls = k == 0 ? lpPlot->PaperLine.InPaperLine : lpPlot->PaperLine.OutPaperLine;
        if (ls.nFlg == 0)
            continue;
        THeader h{};
        h.nType = BREL_POLYLINE;
        h.nLayer = uint16_t(ls.nLayer);
        h.nAttr = int16_t(ls.nPenNo);
        h.nColor = ls.nColorNo;
        h.lpParent = first;
        TSxfAttr a;
        if (!GetSxfAttributes(lpPlot, &h, a, true))
            continue;
        double xs[5], ys[5];
        if (k == 0) {
            const double x0 = pp.nLeft, y0 = pp.nBottom, x1 = sx - pp.nRight, y1 = sy - pp.nTop;
            const double px[5] = {x0, x1, x1, x0, x0}, py[5] = {y0, y0, y1, y1, y0};
            std::copy(px, px + 5, xs);
            std::copy(py, py + 5, ys);
        } else {
            const double px[5] = {0, sx, sx, 0, 0}, py[5] = {0, 0, sy, sy, 0};
            std::copy(px, px + 5, xs);
            std::copy(py, py + 5, ys);
        }
        TPolyline_Struct r{};
        r.layer = a.layer;
        r.color = a.color;
        r.type = a.type;
        r.line_width = a.width;
        r.number = 5;
        r.x = xs;
        r.y = ys;
        SXF_write_next_feature("POLYLINE", &r);
    }
}

void WriteSxfAssemble(TPlotCtl* lpPlot, const TDovList_p* OutPlot, TDxfOutInfo* Field) {
    TSxfExportState& st = SxfState();
    const TSetViewAngle& V = *lpPlot->lpViewAngle[0];
    const bool clipOut = st.Fields.HasClipOut();
    const fs::path target(st.TargetFile);
    bool rasterWritten = false;
    std::vector<std::string> blockNames;
    std::vector<std::unique_ptr<TSFigPapInfo>> infos;
    for (int32_t di = 0; di < OutPlot->nN; ++di) {
        TPlotCtl* D = OutPlot->lpPlot[di];
        infos.push_back(std::make_unique<TSFigPapInfo>());
        if (!D)
            continue;
        TSFigPapInfo& I = *infos.back();
        brelGetSFigList2(D, &I.ShapesList, &I.PapSheet);
        TDxfOutInfo* root = st.Fields.GetRootField(D);
        if (!clipOut)
            WriteDrawingSFigs(D, root, I, V, target, rasterWritten);
        WriteDrawingBlocks(D, clipOut, rasterWritten, blockNames);
    }
    const TSheet_Struct sheet = WriteSheet(V);
    if (!clipOut)
        WritePaperSheetShapes(V, OutPlot, infos);
    infos.clear();
    WriteBlockPlacements(V, blockNames);
    WritePaperFrames(lpPlot, Field, sheet);
}

// A folder of its own beside the target, locked (flock) while the file is
// written and removed with the object; the folders of writers that died
// (their lock free) are removed first.
struct TTempFolder {
    fs::path Dir;
    int Fd = -1;
    explicit TTempFolder(const fs::path& target) {
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        RemoveStale(folder);
        std::random_device rd;
        std::error_code ec;
        for (int i = 0; i < 100 && Dir.empty(); ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, ".sxfout-%08x", unsigned(rd()));
            const fs::path d = folder / buf;
            if (!fs::create_directory(d, ec))
                continue;
            const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && win::StillNamed(fd, d.string())) {
                Dir = d;
                Fd = fd;
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        if (Dir.empty())
            throw EInOutError("作業フォルダを作れません: " + target.parent_path().string() + "\r\n" +
                                  OsErrorText(ec.value()),
                              5);
    }
    ~TTempFolder() {
        std::error_code ec;
        fs::remove_all(Dir, ec);
        if (Fd >= 0)
            ::close(Fd);
    }
    static void RemoveStale(const fs::path& folder) {
        std::error_code ec;
        std::vector<fs::path> stale;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string n = it->path().filename().string();
            if (n.size() == 16 && n.starts_with(".sxfout-") && it->is_directory(ec) && !it->is_symlink(ec))
                stale.push_back(it->path());
        }
        for (const fs::path& d : stale) {
            const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && win::StillNamed(fd, d.string()))
                fs::remove_all(d, ec);
            ::close(fd);
        }
    }
};

// Caption and text of a failure during the writing steps.
void ReportFailure(const std::string& step, const std::exception* e, bool memory) {
    const std::string caption = std::string(kCaption) + "(" + step + ")";
    std::string text;
    if (memory) {
        text = "SXFの書き込みに失敗しました\r\nメモリが不足しています";
    } else if (const auto* io = dynamic_cast<const EInOutError*>(e)) {
        switch (io->ErrorCode()) {
        case 2:
            text = "ファイルが見つかりません";
            break;
        case 3:
            text = "ファイル名の指定が間違っています";
            break;
        case 4:
            text = "開かれたファイルが多すぎます。";
            break;
        case 5:
            text = "ファイルへのアクセスが拒否されました";
            break;
        case 100:
            text = "ファイルの末尾以降を読み取りました";
            break;
        case 101:
            text = "ディスクがいっぱいです";
            break;
        case 106:
            text = "入力値が数値ではありません";
            break;
        default:
            text = "原因不明の書き込みエラーです";
            break;
        }
    } else if (e) {
        text = std::string("SXFの書き込みに失敗しました\r\n") + e->what();
    } else {
        text = "SXFの書き込みに失敗しました";
    }
    SxfLog(caption + ": " + text);
    Show(text, caption);
}

// Refuses a text that does not fit a 257-byte buffer.
bool Fits(const char* what, const std::string& s) {
    if (s.size() <= 256)
        return true;
    const std::string m = std::string(what) + "が256バイトを超えています";
    SxfLog(m);
    Show(m, kCaption);
    return false;
}

} // namespace

void SetSxfMessageSink(TSxfMessageSink sink) {
    Sink() = std::move(sink);
}

const std::vector<std::string>& SxfExportLog() noexcept {
    return gLastLog;
}

void SetSxfStepObserver(std::function<void(const std::string& Step)> observer) {
    gStepObserver = std::move(observer);
}

void SetSxfLibraryLoader(std::function<void()> loader) {
    gLoader = std::move(loader);
}

namespace {

// The SXF library opens its file by a code-page name: a path the code page
// cannot spell is refused (logged and shown) instead of written elsewhere.
bool SpelledInCodePage(const std::string& path) {
    const std::string m = UnspellableFileNameProblem(path);
    if (m.empty())
        return true;
    SxfLog(m);
    Show(m, kCaption);
    return false;
}

} // namespace

namespace {

// The library: a failure to load ends the export.
bool LoadLibraryFor(int32_t SxfMode) {
    try {
        if (gLoader)
            gLoader();
        else
            LoadSxfLibraries();
        SxfChangeCommonLib(SxfMode);
    } catch (const std::exception& e) {
        SxfLog(std::string("SXFライブラリを読み込めません: ") + e.what());
        Show(std::string("SXFライブラリを読み込めません\r\n") + e.what(), kCaption);
        return false;
    }
    return true;
}

// The library's file opened on the working copy, with the header texts.
bool OpenSxfFile(const std::string& tempAnsi, int32_t SxfMode, const std::string& text1,
                 const std::string& text2) {
    char nameBuf[kSxfTextSize] = {}, t2Buf[kSxfTextSize] = {}, t1Buf[kSxfTextSize] = {},
         trBuf[kSxfTextSize] = {};
    SetSxfText(nameBuf, tempAnsi);
    SetSxfText(t2Buf, text2);
    SetSxfText(t1Buf, text1);
    SetSxfText(trBuf, "KK.Kel Dov2SXF");
    SxfClearMessages();
    if (SXF_open(nameBuf, 1, 2e-8, 2e-11, 0, 2, SxfMode != 0 ? 1 : 2, t2Buf, t1Buf, trBuf, nullptr) < 0) {
        const std::string m = PopLibraryMessage();
        SxfLog("SXF_open: " + m);
        Show("SXFファイルを開けません\r\n" + m, kCaption);
        return false;
    }
    return true;
}

// The surface and contour layers shown as the export asks while the
// block names are checked, the fields and tables made and the tables and
// the assembly written; false (the failure reported) when a step failed.
bool WriteSxfContent(TPlotCtl* lpPlot, const TDovList_p* OutPlot, TDxfOutInfo& field) {
    TSxfExportState& st = SxfState();
    std::string step = "-";
    try {
        TBkLayerVisibleList layers;
        const bool tin = field.TinMode != 0, contours = field.ContourMode != 0;
        layers.Add(OutPlot, 4093, tin);
        layers.Add(OutPlot, 4094, tin);
        for (int32_t n : {4091, 4088, 4092, 4089})
            layers.Add(OutPlot, n, contours);
        EnterStep(step, "CheckBlockName");
        const TBrelPlotCtlList list{OutPlot->nN, OutPlot->lpPlot};
        brelCheckBlockName_List(&list, nullptr, 0);
        st.Fields.MakeBlockField(lpPlot, OutPlot, field);
        EnterStep(step, "SXF_WriteTables");
        st.Tables.MakeTableInfo(lpPlot, OutPlot);
        WriteSxfTables(st.Tables);
        EnterStep(step, "SXF_WriteAssemble");
        WriteSxfAssemble(lpPlot, OutPlot, &field);
    } catch (const std::bad_alloc&) {
        ReportFailure(step, nullptr, true);
        return false;
    } catch (const std::exception& e) {
        ReportFailure(step, &e, false);
        return false;
    } catch (...) {
        ReportFailure(step, nullptr, false);
        return false;
    }
    return true;
}

// The library's file closed; a failure is shown unless an earlier one was.
bool CloseSxfFile(bool failedBefore) {
    if (SXF_close() >= 0)
        return true;
    const std::string m = PopLibraryMessage();
    SxfLog("SXF_close: " + m);
    if (!failedBefore)
        Show("SXFファイルを書き込めません\r\n" + m, kCaption);
    return false;
}

// The side files and then the file moved from the working folder to the
// target's.
bool MoveIntoPlace(const fs::path& dir, const fs::path& tempFile, const fs::path& target) {
    TSxfExportState& st = SxfState();
    std::error_code ec;
    for (const std::string& side : st.SideFiles) {
        fs::rename(dir / side, target.parent_path() / side, ec);
        if (ec)
            break;
    }
    if (!ec)
        fs::rename(tempFile, target, ec);
    if (ec) {
        SxfLog("rename: " + ec.message());
        Show(CannotWriteFileText(target.string(), ec.value()), kCaption);
        return false;
    }
    return true;
}

} // namespace

int32_t DovToSxfRun(TPlotCtl* lpPlot, const TDovList_p* OutPlot, const TDxfOutInfo* AField,
                    const std::string& FileName, int32_t SxfMode, const char* SxfText1,
                    const char* SxfText2) {
    // The writer's state and the library's open file are process-wide: one
    // export at a time.
    static std::mutex running;
    const std::lock_guard<std::mutex> lock(running);
    gLastLog.clear();
    TSxfExportState& st = SxfState();
    st.Log.clear();
    const TScopeRestore end([&st] {
        gLastLog = std::move(st.Log);
        st.Tables.Clear();
        st.Fields.Clear();
        st.Log.clear();
        st.Export = nullptr;
        st.OverrideBlock = nullptr;
        st.OverrideItem = nullptr;
        st.TargetFile.clear();
        st.WorkFolder.clear();
        st.SideFiles.clear();
    });
    try {
        SetWriteProcs_SXF();
        if (!OutPlot || OutPlot->nN <= 0 || !OutPlot->lpPlot || !lpPlot)
            return 0;
        if (!lpPlot->lpViewAngle[0] || lpPlot->lpViewAngle[0]->nScale == 0) {
            SxfLog("図面にビューがありません");
            Show("SXFの書き込みに失敗しました\r\n図面にビューがありません", kCaption);
            return 0;
        }
        if (!LoadLibraryFor(SxfMode))
            return 0;
        const std::string text1 = SxfText1 ? std::string(SxfText1) : std::string();
        const std::string text2 = SxfText2 ? std::string(SxfText2) : std::string();
        if (!Fits("ファイル名", ToAnsi(FileName).bytes()) || !Fits("SXF文字列1", text1) ||
            !Fits("SXF文字列2", text2))
            return 0;
        if (FileName.empty()) {
            Show("ファイル名の指定が間違っています", kCaption);
            return 0;
        }
        // Absolute paths: the current directory stays as it is.
        const fs::path target = fs::absolute(fs::path(FileName)).lexically_normal();
        if (!SpelledInCodePage(target.string()) || !Fits("ファイル名", ToAnsi(target.string()).bytes()))
            return 0;
        // Empty entries of the list are left out.
        std::vector<TPlotCtl*> drawings;
        for (int32_t i = 0; i < OutPlot->nN; ++i)
            if (OutPlot->lpPlot[i])
                drawings.push_back(OutPlot->lpPlot[i]);
        if (drawings.empty())
            return 0;
        const TDovList_p plots{int32_t(drawings.size()), drawings.data()};
        OutPlot = &plots;
        TDxfOutInfo field = AField ? *AField : ZeroDxfOutInfo();
        st.Export = &field;
        st.Tables.Clear();
        st.Fields.Clear();
        const TTempFolder temp(target);
        const fs::path tempFile = temp.Dir / target.filename();
        st.TargetFile = target.string();
        st.WorkFolder = temp.Dir.string();
        st.SideFiles.clear();
        if (!SpelledInCodePage(tempFile.string()))
            return 0;
        const std::string tempAnsi = ToAnsi(tempFile.string()).bytes();
        if (!Fits("ファイル名", tempAnsi))
            return 0;
        if (!OpenSxfFile(tempAnsi, SxfMode, text1, text2))
            return 0;
        bool error = !WriteSxfContent(lpPlot, OutPlot, field);
        if (!CloseSxfFile(error))
            error = true;
        st.Tables.Clear();
        if (error)
            return 0;
        return MoveIntoPlace(temp.Dir, tempFile, target) ? -1 : 0;
    } catch (const std::bad_alloc&) {
        Show("SXFの書き込みに失敗しました\r\nメモリが不足しています", kCaption);
    } catch (const std::exception& e) {
        Show(std::string("SXFの書き込みに失敗しました\r\n") + e.what(), kCaption);
    } catch (...) {
        Show("SXFの書き込みに失敗しました", kCaption);
    }
    return 0;
}

int32_t EditWindowSxfOut(TPlotCtl* const* Drawings, int32_t Count, const char* FileNameUtf8,
                         const IDxfOpt* Opt, int32_t SxfMode) {
    return CBoundary(int32_t(0), [&]() -> int32_t {
        if (!Drawings || Count <= 0 || !Drawings[0] || !FileNameUtf8 || !Opt)
            return 0;
        TPlotCtl* main = Drawings[0];
        TDxfOutInfo field = ZeroDxfOutInfo();
        const int32_t axis = Opt->AxisIndex();
        const int32_t org = axis == 0 ? 0 : axis == 1 ? 0x310 : 0x220;
        if (!PlotCtlToFieldAlign(main, 2, org, 0, Opt->RotateIndex(), Opt->DivArc() ? 1 : 0, &field))
            return 0;
        const TScopeRestore freeField([&f = field] { FreeSubClip(f); });
        field.UnitFlg = Opt->UnitIndex();
        field.TinMode = Opt->TinMode();
        field.ContourMode = Opt->ContourMode();
        field.SetNShapeMode(uint32_t(Opt->NShapeMode()));
        // The fill switch as the options set it, as it was afterwards.
        const TScopeRestore keep(
            [fill = OutFlag(TOutSwitch::HatchSolid)] { SetOutFlag(TOutSwitch::HatchSolid, fill); });
        SetOutFlag(TOutSwitch::HatchSolid, Opt->HatchSolid());
        std::vector<TPlotCtl*> list(Drawings, Drawings + Count);
        TDovList_p dl{int32_t(list.size()), list.data()};
        return DovToSxfRun(main, &dl, &field, FileNameUtf8, SxfMode, nullptr, nullptr) != 0 ? 1 : 0;
    });
}

} // namespace kel

extern "C" KEL_EXPORT int32_t DovToSxf2(kel::TPlotCtl* lpPlot, kel::TDovList_p* OutPlot,
                                        kel::TDxfOutInfo* Field, const char* FileName, int32_t SxfMode,
                                        const char* SxfText1, const char* SxfText2) {
    return kel::CBoundary(int32_t(0), [&] {
        return kel::DovToSxfRun(lpPlot, OutPlot, Field, kel::AnsiFileName(FileName), SxfMode, SxfText1,
                                SxfText2);
    });
}

extern "C" KEL_EXPORT int32_t DovToSxf(kel::TPlotCtl* lpPlot, kel::TDxfOutInfo* Field, const char* FileName,
                                       int32_t SxfMode, const char* SxfText1, const char* SxfText2) {
    kel::TPlotCtl* one[1] = {lpPlot};
    kel::TDovList_p list{1, one};
    return DovToSxf2(lpPlot, &list, Field, FileName, SxfMode, SxfText1, SxfText2);
}
