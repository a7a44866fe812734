#include "engine/editwin/MapSheetCommands.h"

#include "core/base/ScopedSetter.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/controls/MessageDlg.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BlockClip.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelMerge.h"
#include "engine/drawing/CircleDivision.h"
#include "engine/drawing/PolylineList.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditGisServices.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/SurfaceCommands.h"
#include "engine/editwin/internal/FigureVertices.h"
#include "engine/gis/LuxChunks.h"
#include "engine/rasterdrawing/PhotoConfig.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawPlot.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/TinFigures.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "plot/Plotan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <unistd.h>

namespace kel {

// The plotting context of a drawing's current view on the printer (the
// render module's; its header clashes with the surface headers here).
bool SetupViewCtrl(const TPlotCtl* plot, TMgrCtrl& ctl, gdi::TGdiDevice* dev, double dpi);
// The export library's table clean-up (EditExchange.h, which clashes too).
int32_t ExchangeClearUnusedTable(TPlotCtl* drawing, int32_t kinds);

TWindowViewServices& WindowViewServices() noexcept {
    static TWindowViewServices services;
    return services;
}

TWindowOverlays::~TWindowOverlays() {
    FreeGrid();
    ClearRasterDrawings();
}

void TWindowOverlays::FreeGrid() noexcept {
    DeletePlotCtl(DMGrid);
    DMGrid = nullptr;
}

void TWindowOverlays::ClearRasterDrawings() noexcept {
    for (TPlotCtl* p : Rasters)
        DeletePlotCtl(p);
    Rasters.clear();
    RasterPointers.clear();
}

TWindowOverlays& WindowOverlays(TEditWindow& w) {
    std::shared_ptr<TWindowOverlays>& slot = w.OverlaySlot();
    if (!slot)
        slot = std::make_shared<TWindowOverlays>();
    return *slot;
}

TLuCSInfo* WindowCsInfo(TEditWindow& w) {
    return w.GetLux() ? LuxCsInfo(*w.GetLux()) : nullptr;
}

TDMCalc_Rec* WindowDMGridInfo(TEditWindow& w) {
    return w.GetLux() ? LuxDMGridInfo(*w.GetLux()) : nullptr;
}

namespace {

void LogWarning(const std::string& text) {
    DbgAddStringP("Drafton", text);
}

bool StyleOn(TEditWindow& w, int item) {
    return HasStyle(w.GetCadStyle(), item);
}

void Tell(TEditWindow& w, const std::string& text, TAskIcon icon = TAskIcon::Information) {
    if (const auto& inform = EditDialogServices().Inform)
        inform(w.GetForm(), text, icon);
}

TBlock* OperatedBlock(TEditWindow& w) {
    const TOperateParamRec op = w.OpeParam();
    if (op.opMainParam || op.opBlkNo == 0 || !w.GetPlotCtl())
        return nullptr;
    return FindBlockByNo(w.GetPlotCtl(), op.opBlkNo);
}

void RecordViewPos(TEditWindow& w) {
    TPlotCtl* p = w.GetPlotCtl();
    if (TUndoItem* item = w.GetUndoList()->AddUndoData(ueViewPos))
        item->AddUndoHead(p->lpViewAngle[0], -1);
}

// Scale, angle (degrees), X and Y of the block under operation or of the
// view, X and Y exchanged with surveying axes.
void ReadPlacement(TEditWindow& w, TPlacementArgs& a, bool withAngle) {
    double x = 0, y = 0;
    if (TBlock* b = OperatedBlock(w)) {
        a.Scale = b->SpInfo.SpScale;
        if (withAngle)
            a.Angle = b->SpInfo.dSpAngle * 180 / std::numbers::pi;
        x = b->SpInfo.dSpX0;
        y = b->SpInfo.dSpY0;
    } else if (TSetViewAngle* v = w.GetPlotCtl()->lpViewAngle[0]) {
        a.Scale = v->nScale;
        if (withAngle)
            a.Angle = v->dAngle * 180 / std::numbers::pi;
        x = v->dX;
        y = v->dY;
    }
    if (w.GetPlotAxisMode() != 0)
        std::swap(x, y);
    a.Cx = x;
    a.Cy = y;
}

// A temporary drawing file name "Kel*.dov" in the temporary folder, deleted
// when the holder goes.
struct TTempDov {
    std::string Name;
    TTempDov() {
        std::string name = win::AppTempFolder() + "KelXXXXXX.dov";
        std::vector<char> buf(name.begin(), name.end());
        buf.push_back('\0');
        const int fd = ::mkstemps(buf.data(), 4);
        if (fd < 0)
            throw EFCreateError("一時ファイルを作成できません: " + name);
        ::close(fd);
        Name.assign(buf.data());
    }
    ~TTempDov() { ::unlink(Name.c_str()); }
    TTempDov(const TTempDov&) = delete;
    TTempDov& operator=(const TTempDov&) = delete;
};

// After photos came in: modified, rectangles and extent again, the height
// view overlay rebuilt without redraw, the view fitted.
void AfterPhotosAdded(TEditWindow& w) {
    w.SetModified(true);
    if (TPlotCtl* p = w.GetPlotCtl())
        p->nRangeFlg = 0;
    w.UpdateDRect();
    w.MakeHViewDov(false);
    w.AutoScale();
}

// The irreversible-operation guard: Yes empties the history and the selection.
bool PassIrreversible(TEditWindow& w) {
    if (!AskUser(w, kIrreversibleMsg, TAskKind::YesNo))
        return false;
    w.GetUndoList()->Clear(0);
    w.CancelSelectHeader();
    return true;
}

void MergeDrawingFile(TEditWindow& w, const std::string& file) {
    TPlotCtl* tmp = NewPlotCtl();
    const TScopeRestore guard([p = tmp] { DeletePlotCtl(p); });
    TBrelReadSkipRec options;
    if (!LoadDrawingFileChecked(file, tmp, nullptr, options))
        throw EReadError("図面を読み込めません: " + file);
    brelMergeDov(w.GetPlotCtl(), tmp, false, false);
}

} // namespace

void PlotWindowOverlays(TEditWindow& w, TMgrCtrl& ctx, const gdi::TGdiRect& rect, bool behind) {
    const std::shared_ptr<TWindowOverlays>& o = w.OverlaySlot();
    std::vector<TPlotCtl*> list;
    if (behind) {
        if (o)
            list = o->RasterPointers;
    } else {
        if (o && o->DMGridDown && o->DMGrid && o->DMGrid->lpTopBlock)
            list.push_back(o->DMGrid);
        // The height view is drawn in the debug and height-tool styles.
        if (TPlotCtl* h = w.HViewDrawing();
            h && h->lpTopBlock && (StyleOn(w, kStyleDebug) || StyleOn(w, kStyleLuFunctions)))
            list.push_back(h);
    }
    for (TPlotCtl* p : list) {
        // Their figures' rectangles follow the window's view.
        TMgrCtrl view{};
        w.View().PrepareContext(view);
        brelCalcRect(&view, p);
        brelCalcClipRect(&ctx, p, nullptr);
        __DovPlot(&ctx, p, &rect, nullptr);
    }
}

// ---------------------------------------------------------------------------
// The 3D model view

void ModelViewCommand(TEditWindow& w, void* ownerForm, const gdi::TGdiRect& bounds, bool shift,
                      const std::string& caption) {
    TWindowViewServices& sv = WindowViewServices();
    TWindowOverlays& o = WindowOverlays(w);
    if (o.ModelView) {
        if (sv.RaiseModelView)
            sv.RaiseModelView(o.ModelView);
        return;
    }
    const bool debug = StyleOn(w, kStyleDebug);
    try {
        if (debug && shift) {
            if (const auto& plan = EditDialogServices().ShowModelView)
                plan(ownerForm, w.GetPlotCtl(), caption);
            return;
        }
        if (!sv.OpenModelView)
            throw EKelError("3DModelView がありません");
        if (debug || StyleOn(w, kStyleLuFunctions)) {
            // The view clears the reference when it closes.
            std::weak_ptr<TWindowOverlays> state = w.OverlaySlot();
            o.ModelView = sv.OpenModelView(ownerForm, bounds, &w, 1, 59000, caption, [state] {
                if (auto s = state.lock())
                    s->ModelView = nullptr;
            });
        } else {
            sv.OpenModelView(ownerForm, bounds, &w, 0, 51000, caption, {});
        }
    } catch (const std::exception& e) {
        o.ModelView = nullptr;
        Tell(w, std::string(kModelViewFailed) + e.what(), TAskIcon::Error);
    }
}

void NotifyModelView(TEditWindow& w, int32_t kind) {
    const std::shared_ptr<TWindowOverlays>& slot = w.OverlaySlot();
    if (slot && slot->ModelView && WindowViewServices().ModelViewDeleted)
        WindowViewServices().ModelViewDeleted(slot->ModelView, kind);
}

// ---------------------------------------------------------------------------
// Placement

TPlacementArgs PlacementArgsOf(TEditWindow& w) {
    TPlacementArgs a;
    ReadPlacement(w, a, true);
    a.Zoom = w.View().vZoom();
    a.HelpContext = w.ToolMgr().IsLuMode() ? 25000 : 23000;
    a.AutoScale = [&w](TPlacementArgs& args) {
        w.FitScale();
        ReadPlacement(w, args, false);
    };
    return a;
}

bool ZuSetupCommand(TEditWindow& w, void* owner) {
    TPlotCtl* p = w.GetPlotCtl();
    const auto& dialog = WindowViewServices().Placement;
    if (!p || !p->lpViewAngle[0] || !dialog)
        return false;
    TPlacementArgs a = PlacementArgsOf(w);
    if (!dialog(owner, a))
        return false;
    if (w.GetPlotAxisMode() != 0) {
        std::swap(a.Cx, a.Cy);
        std::swap(a.ChkCx, a.ChkCy);
    }
    TBlock* b = OperatedBlock(w);
    TEditView& v = w.View();
    bool applied = false;
    auto step = [&](bool chk, auto apply) {
        if (!chk)
            return;
        RecordViewPos(w);
        apply();
        w.SetModified(true);
        applied = true;
    };
    step(a.ChkScale, [&] {
        if (b)
            b->SpInfo.SpScale = int32_t(std::lround(a.Scale));
        else
            v.SetvScale(int32_t(std::lround(a.Scale)));
    });
    step(a.ChkAngle, [&] {
        const double rad = a.Angle * std::numbers::pi / 180;
        if (b)
            b->SpInfo.dSpAngle = rad;
        else
            v.SetvAngle(rad);
    });
    step(a.ChkCx, [&] {
        if (b)
            b->SpInfo.dSpX0 = a.Cx;
        else
            v.SetvX(a.Cx);
    });
    step(a.ChkCy, [&] {
        if (b)
            b->SpInfo.dSpY0 = a.Cy;
        else
            v.SetvY(a.Cy);
    });
    step(a.ChkZoom, [&] { v.ZoomValue(int32_t(std::trunc(a.Zoom))); });
    if (applied || w.Modified()) {
        if (b)
            v.SetUpdateRectFlag();
        v.RefreshLabels();
        w.AllRedraw();
        w.ParamNotify();
    }
    return applied;
}

// ---------------------------------------------------------------------------
// Map-sheet grid and coordinate system

bool GetDMAreaParam(TEditWindow& w, TPointX& p1, TPointX& p2, TPlotCtl*& plot) {
    TPlotCtl* p = w.GetPlotCtl();
    plot = nullptr;
    if (!p || !p->lpViewAngle[0])
        return false;
    // The photos stay out of the extent; the switch comes back whatever
    // happens.
    const bool photos = p->ShowBit(kShowRaster);
    const TScopeRestore restore([p, photos] { p->SetShowBit(kShowRaster, photos); });
    p->SetShowBit(kShowRaster, false);
    TMgrCtrl ctx{};
    if (!SetupViewCtrl(p, ctx, nullptr, 96))
        return false;
    ctx.nModeFlag = (ctx.nModeFlag & ~0xFF) | 1;
    mgrLimInit(&ctx);
    __DovPlot(&ctx, p, nullptr, nullptr);
    const double* L = ctx.LimPoint;
    if (!(L[2] > L[0]))
        return false;
    const TPointX c1{L[0], L[1], 0}, c2{L[2], L[3], 0};
    constexpr double k = 0.99999;
    p1 = {c2.dX + (c1.dX - c2.dX) * k, c2.dY + (c1.dY - c2.dY) * k, 0};
    p2 = {c1.dX + (c2.dX - c1.dX) * k, c1.dY + (c2.dY - c1.dY) * k, 0};
    plot = p;
    return true;
}

bool CanDrawDMGrid(TEditWindow& w) {
    TDMCalc_Rec* grid = WindowDMGridInfo(w);
    TLuCSInfo* cs = WindowCsInfo(w);
    return grid && cs && grid->isPlotDMflg(*cs);
}

void UpdatePlotCtlDM(TEditWindow& w) {
    TWindowOverlays& o = WindowOverlays(w);
    o.FreeGrid();
    TDMCalc_Rec* grid = WindowDMGridInfo(w);
    TLuCSInfo* cs = WindowCsInfo(w);
    TPlotCtl* main = w.GetPlotCtl();
    if (!o.DMGridVisible || !o.DMGridDown || !grid || !cs || !(grid->DMFlg || grid->ArFlg) || !main ||
        !main->lpViewAngle[0])
        return;
    o.DMGrid = NewPlotCtl();
    TPointX p1, p2;
    TPlotCtl* plot = nullptr;
    if (!GetDMAreaParam(w, p1, p2, plot))
        return;
    const auto& make = EditGisServices().MakeDovDM;
    {
        TDovCanvas canvas;
        canvas.BeginWriteDataMem(o.DMGrid, "DM図郭表示");
        const TDiskSetPaper paper = main->lpViewAngle[0]->PaperSize;
        canvas.addViewAngle(0, paper.nPlotWidth() / 2, paper.nPlotHeight() / 2, 0, &paper);
        if (make)
            make(*grid, w.GetHWND(), canvas, *cs, p1, p2, plot);
        canvas.EndWriteData();
    }
    // The overlay follows the page's view.
    if (IsTableRecord(o.DMGrid->lpViewAngle[0]))
        *o.DMGrid->lpViewAngle[0] = *main->lpViewAngle[0];
    brelUpdateDRect(o.DMGrid, main->lpViewAngle[0]->nScale);
    if (grid->bSaveDMZ) {
        const std::string file = FromAnsi(w.CurFileName());
        if (!file.empty()) {
            const size_t dot = file.find_last_of('.');
            const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
            try {
                if (!SaveDrawingToFile(stem + ".DMZ.DOV", o.DMGrid))
                    throw EWriteError("図面を保存できません: " + stem + ".DMZ.DOV");
                w.GetLux()->SaveToFile(stem + ".DMZ.LUX");
            } catch (const std::exception& e) {
                LogWarning(std::string("map-sheet grid not saved: ") + e.what());
            }
            brelMergeDov(main, o.DMGrid, false, false);
        }
    }
}

namespace {

bool GridDialog(TEditWindow& w, void* owner) {
    TDMCalc_Rec* grid = WindowDMGridInfo(w);
    TLuCSInfo* cs = WindowCsInfo(w);
    const auto& dialog = EditGisServices().ShowDMGridDialog;
    return grid && cs && dialog && dialog(owner, *grid, *cs);
}

} // namespace

bool DMGridButtonCommand(TEditWindow& w, bool down, void* owner) {
    TWindowOverlays& o = WindowOverlays(w);
    if (!down) {
        o.DMGridDown = false;
        w.AllRedraw();
        return false;
    }
    if (!CanDrawDMGrid(w)) {
        GridDialog(w, owner);
        if (!CanDrawDMGrid(w)) {
            o.DMGridDown = false;
            return false;
        }
    }
    o.DMGridDown = true;
    if (!o.DMGrid || !o.DMGrid->lpTopBlock)
        UpdatePlotCtlDM(w);
    w.AllRedraw();
    return true;
}

bool DMGridSettingsCommand(TEditWindow& w, void* owner) {
    TWindowOverlays& o = WindowOverlays(w);
    if (!GridDialog(w, owner))
        return o.DMGridDown;
    w.SetModified(true);
    o.FreeGrid();
    if (CanDrawDMGrid(w) && !o.DMGridDown)
        o.DMGridDown = true;
    if (o.DMGridDown) {
        UpdatePlotCtlDM(w);
        w.AllRedraw();
    }
    return o.DMGridDown;
}

bool CsInfoCommand(TEditWindow& w, void* owner) {
    TWindowOverlays& o = WindowOverlays(w);
    TLuCSInfo* cs = WindowCsInfo(w);
    const auto& dialog = WindowViewServices().CoordSystem;
    if (!cs || !dialog || !dialog(owner, *cs))
        return o.DMGridDown;
    w.SetModified(true);
    if (!CanDrawDMGrid(w)) {
        o.FreeGrid();
        o.DMGridDown = false;
    } else if (o.DMGridDown) {
        UpdatePlotCtlDM(w);
    } else {
        o.FreeGrid();
    }
    w.AllRedraw();
    return o.DMGridDown;
}

// ---------------------------------------------------------------------------
// Photos and background rasters

bool MergePhotoDrawing(TEditWindow& w, const std::string& file) {
    if (!w.GetPlotCtl())
        return false;
    try {
        MergeDrawingFile(w, file);
    } catch (const std::exception& e) {
        Tell(w, e.what(), TAskIcon::Warning);
        return false;
    }
    AfterPhotosAdded(w);
    return true;
}

bool InsertPhotoCommand(TEditWindow& w, void* owner) {
    TWindowViewServices& sv = WindowViewServices();
    TLuCSInfo* cs = WindowCsInfo(w);
    if (!w.GetPlotCtl() || !cs || !sv.PhotoInsert)
        return false;
    TTempDov temp;
    TPhotoInsertArgs a;
    a.OutputFile = temp.Name;
    a.CsInfo = *cs;
    a.Debug = w.IsDebug();
    a.Area = [&w](TPointX& p1, TPointX& p2) {
        TPlotCtl* plot = nullptr;
        return GetDMAreaParam(w, p1, p2, plot);
    };
    if (!sv.PhotoInsert(owner, a))
        return false;
    *cs = a.CsInfo;
    if (!PassIrreversible(w))
        return false;
    if (a.ReplacePhotos) {
        w.ToolMgr().AllCancel();
        const std::vector<THeader*> photos = RasterFigures(w.GetPlotCtl());
        for (int32_t i = int32_t(photos.size()) - 1; i >= 0; --i) {
            if (w.GetPlotCtl()->AreaHed)
                RemoveHeaderArea(w.GetPlotCtl(), photos[size_t(i)]);
            DeletePhotoHeader(&w, i);
        }
        NotifyModelView(w, 2);
    }
    RaisePhotoZOrder(w);
    return MergePhotoDrawing(w, temp.Name);
}

std::vector<std::string> AddGeoPhotos(TEditWindow& w, const std::vector<std::string>& files,
                                      const TLuPhotoConfig& config) {
    TWindowViewServices& sv = WindowViewServices();
    std::vector<std::string> failed;
    TLuCSInfo* cs = WindowCsInfo(w);
    if (!w.GetPlotCtl() || !cs)
        return files;
    auto progress = [&](const std::string& text) {
        if (sv.Progress)
            sv.Progress(w, text);
    };
    const TScopeRestore end([&] { progress({}); });
    progress("航空写真追加中...");
    const int32_t n = int32_t(files.size());
    for (int32_t i = 0; i < n; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "航空写真追加中(%d/%d)", i + 1, n);
        progress(text);
        std::string drawing;
        bool ok = false;
        try {
            ok =
                sv.ConvertGeoPhoto && sv.ConvertGeoPhoto(w.GetHWND(), files[size_t(i)], *cs, config, drawing);
            if (ok) {
                MergeDrawingFile(w, drawing);
                ::unlink(drawing.c_str());
            }
        } catch (const std::exception& e) {
            if (!drawing.empty())
                ::unlink(drawing.c_str());
            LogWarning(std::string("photo not added: ") + e.what());
            ok = false;
        }
        if (!ok)
            failed.push_back(files[size_t(i)]);
    }
    if (!failed.empty()) {
        std::string text = kNoWorldFileMsg;
        for (const std::string& f : failed)
            text += "\r\nファイル名:" + f;
        Tell(w, text, TAskIcon::Warning);
    }
    AfterPhotosAdded(w);
    return failed;
}

bool AddPhotosCommand(TEditWindow& w, void* owner) {
    TWindowViewServices& sv = WindowViewServices();
    TLuCSInfo* cs = WindowCsInfo(w);
    if (!w.GetPlotCtl() || !cs || !sv.PhotoFiles || !sv.PhotoSettings)
        return false;
    const std::vector<std::string> files = sv.PhotoFiles(owner, 16110);
    if (files.empty())
        return false;
    TLuPhotoConfig config;
    if (sv.LoadPhotoConfig)
        sv.LoadPhotoConfig(config);
    TLuCSInfo drawingCs = *cs;
    if (!sv.PhotoSettings(owner, config, drawingCs, 16104))
        return false;
    if (sv.SavePhotoConfig)
        sv.SavePhotoConfig(config);
    *cs = drawingCs;
    if (!PassIrreversible(w))
        return false;
    RaisePhotoZOrder(w);
    AddGeoPhotos(w, files, config);
    return true;
}

bool RearrangePhotoCommand(TEditWindow& w, void* owner) {
    const std::vector<THeader*> photos = RasterFigures(w.GetPlotCtl());
    const auto& dialog = WindowViewServices().RearrangePhotos;
    if (photos.empty() || !dialog)
        return false;
    const bool ok = dialog(owner, photos, 16400);
    if (ok)
        w.SetModified(true);
    w.AllRedraw();
    return ok;
}

void UpdateRasterDov(TEditWindow& w) {
    TWindowOverlays& o = WindowOverlays(w);
    o.ClearRasterDrawings();
    TLuxFile* lux = w.GetLux();
    TPlotCtl* main = w.GetPlotCtl();
    if (lux && main && !lux->LuRstList().empty()) {
        if (TLuxFile::AdjustRstFileNameHook())
            TLuxFile::AdjustRstFileNameHook()(*lux);
        for (const std::string& name : lux->LuRstList()) {
            TPlotCtl* p = nullptr;
            if (!name.empty() && ::access(name.c_str(), R_OK) == 0) {
                p = NewPlotCtl();
                TBrelReadSkipRec options;
                bool ok = false;
                try {
                    ok = LoadDrawingFileChecked(name, p, nullptr, options);
                } catch (const std::exception& e) {
                    LogWarning(std::string("background raster not read: ") + e.what());
                }
                if (ok && main->lpViewAngle[0] && IsTableRecord(p->lpViewAngle[0])) {
                    *p->lpViewAngle[0] = *main->lpViewAngle[0];
                    brelUpdateDRect(p, main->lpViewAngle[0]->nScale);
                } else if (!ok) {
                    DeletePlotCtl(p);
                    p = nullptr;
                }
            }
            o.Rasters.push_back(p);
            if (p)
                o.RasterPointers.push_back(p);
        }
    }
    w.AllRedraw();
}

bool ShowRasterCommand(TEditWindow& w, void* owner) {
    TLuxFile* lux = w.GetLux();
    const auto& dialog = WindowViewServices().ChooseBackgroundRasters;
    if (!lux || !dialog)
        return false;
    std::vector<std::string> names = lux->LuRstList();
    if (!dialog(owner, names, w.GetGeneHelpContext(mhLuSeleRaster)))
        return false;
    lux->LuRstList() = names;
    w.SetModified(true);
    UpdateRasterDov(w);
    return true;
}

bool RasterSetupCommand(TEditWindow& w, void* owner) {
    const auto& dialog = WindowViewServices().RasterMaster;
    if (!dialog)
        return false;
    const bool pages = w.ListNN() > 0;
    if (pages) {
        w.ToolMgr().AllCancel();
        w.AllRedraw();
        w.WorkRedraw();
    }
    if (!dialog(owner, w.GetGeneHelpContext(mhLuRaster)) || w.ListNN() <= 0)
        return false;
    w.SetModified(true);
    UpdateRasterDov(w);
    return true;
}

// ---------------------------------------------------------------------------
// Debug menu

bool TableCleanUpCommand(TEditWindow& w, int32_t kinds) {
    TPlotCtl* p = w.GetPlotCtl();
    if (!p || ExchangeClearUnusedTable(p, kinds) == 0)
        return false;
    w.GetUndoList()->Clear(0);
    w.ToolMgr().UpdateLayerList();
    w.SetModified(true);
    w.AllRedraw();
    return true;
}

// ---------------------------------------------------------------------------
// In-house commands

namespace {

void AddPoints(TXYBLLists& lists, const TPointX* pts, int32_t n, bool close) {
    if (!pts || n <= 0)
        return;
    TXYBLList l;
    for (int32_t i = 0; i < n; ++i)
        l.push_back({pts[i].dX, pts[i].dY, 0});
    if (close)
        l.push_back({pts[0].dX, pts[0].dY, 0});
    lists.push_back(std::move(l));
}

void CollectFigure(TXYBLLists& lists, THeader* h, bool skipTin, bool skipContour) {
    if (!h->bPlot || !h->lpData)
        return;
    if ((skipTin && h->nLayer == 4093) || (skipContour && (h->nLayer == 4091 || h->nLayer == 4092)))
        return;
    switch (h->nType) {
    case BREL_LINE: {
        const auto* l = static_cast<const TLine*>(h->lpData);
        lists.push_back({{l->dX1, l->dY1, 0}, {l->dX2, l->dY2, 0}});
        break;
    }
    case BREL_CIRCLE: {
        const auto* c = static_cast<const TCircle*>(h->lpData);
        if (DivisionDue(c->PlotPoly)) {
            // The points its division would hold, not kept.
            TCircle copy = *c;
            copy.PlotPoly = TPolyLine();
            if (DivideCircleToPlotPoly(&copy))
                AddPoints(lists, copy.PlotPoly.lpPoint, copy.PlotPoly.nN, false);
            FreePolyLine(copy.PlotPoly);
            break;
        }
        AddPoints(lists, c->PlotPoly.lpPoint, c->PlotPoly.nN, false);
        break;
    }
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        const auto* pl = static_cast<const TPolyLine*>(h->lpData);
        AddPoints(lists, pl->lpPoint, pl->nN, h->nType == BREL_POLYGON);
        break;
    }
    case BREL_ROUTE:
        if (static_cast<const TBrelRoute*>(h->lpData)->nKind <= 2)
            for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                CollectFigure(lists, s, skipTin, skipContour);
        break;
    default:
        break;
    }
}

// The vertices of a figure as the coordinate copy lists them.
std::vector<TPointX> FigureVertices(const THeader* h) {
    std::vector<TPointX> v;
    if (!h->lpData)
        return v;
    switch (h->nType) {
    case BREL_LINE:
    case BREL_POLYLINE:
    case BREL_POLYGON:
        v = LineFigureVertices(h);
        break;
    case BREL_CIRCLE: {
        const auto* c = static_cast<const TCircle*>(h->lpData);
        v = {{c->dX, c->dY, c->dZ}};
        break;
    }
    case BREL_POINTZ:
    case BREL_POINT: {
        const auto* p = static_cast<const TPointX*>(h->lpData);
        v = {*p};
        break;
    }
    default:
        break;
    }
    return v;
}

} // namespace

TXYBLLists CollectGlobeLines(TPlotCtl* plot, bool skipTin, bool skipContour) {
    TXYBLLists lists;
    for (TBlock* b = plot ? plot->lpTopBlock : nullptr; b; b = b->lpNext) {
        if (b->nStateFlg & 1)
            continue;
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            CollectFigure(lists, h, skipTin, skipContour);
    }
    return lists;
}

bool GoogleEarthTestCommand(TEditWindow& w, void* owner, bool showTin, bool showContour) {
    const TXYBLLists lists = CollectGlobeLines(w.GetPlotCtl(), !showTin, !showContour);
    TLuCSInfo* cs = WindowCsInfo(w);
    const TEditGisServices& gis = EditGisServices();
    if (lists.empty() || !cs || !gis.ShowTky2JGDSelectDialog || !gis.ExportKmlLines)
        return false;
    std::uint8_t datum = 0, zone = 0;
    cs->GetNubAxisMode(datum, zone);
    if (!gis.ShowTky2JGDSelectDialog(owner, datum, zone))
        return false;
    return gis.ExportKmlLines(datum, zone, lists);
}

std::string SelectionVertexText(TEditWindow& w) {
    std::string out;
    THeaderList& sel = w.SelectList();
    for (int32_t n = 0; n < sel.Count(); ++n) {
        const THeader* h = sel.Items(n).lpHead;
        if (!h)
            continue;
        const std::vector<TPointX> v = FigureVertices(h);
        for (size_t m = 0; m < v.size(); ++m) {
            char line[160];
            std::snprintf(line, sizeof line, "%d-%d\t%.5f\t%.5f\t%.5f\r\n", n + 1, int(m + 1), v[m].dX,
                          v[m].dY, v[m].dZ);
            out += line;
        }
    }
    return out;
}

int32_t TinBoundaryTestCommand(TEditWindow& w) {
    TLuxFile* lux = w.GetLux();
    if (!lux || !w.GetPlotCtl())
        return 0;
    int32_t added = 0;
    TDwaDelaunayList& meshes = lux->MeshList();
    for (int ix = 0; ix < meshes.Count(); ++ix) {
        TPolylineList outer;
        meshes.GetItems(ix).Tin().GetOuter(outer, false);
        Tell(w, "FLuxFile.MeshList[ix].GetOuter().count = " + std::to_string(outer.Count()));
        for (int j = 0; j < outer.Count(); ++j) {
            TMakePolyline& line = outer.Items(j);
            const int n = line.Count();
            if (n < 3)
                Tell(w, "Error-PolyLine:ポイント不足:No" + std::to_string(j));
            double area = 0;
            for (int k = 0; k < n; ++k) {
                const TPointX& a = line.Points()[size_t(k)];
                const TPointX& b = line.Points()[size_t((k + 1) % n)];
                area += a.dX * b.dY - b.dX * a.dY;
            }
            if (area == 0)
                Tell(w, "Error-PolyLine:面積=0:No" + std::to_string(j));
            std::vector<TPointX> pts;
            for (int k = 0; k < n; ++k) {
                const TPointX& a = line.Points()[size_t(k)];
                pts.push_back({a.dY, a.dX, a.dZ});
            }
            TPolyLine poly{int32_t(pts.size()), pts.data()};
            if (w.MakePolyline(poly, 0, true))
                ++added;
        }
    }
    w.AllRedraw();
    w.SetModified(true);
    return added;
}

} // namespace kel
