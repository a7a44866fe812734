#include "engine/editwin/SurfaceCommands.h"

#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/render/AreaIndex.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/TinFigures.h"

#include <algorithm>

namespace kel {

TSurfaceDialogServices& SurfaceDialogServices() noexcept {
    static TSurfaceDialogServices services;
    return services;
}

namespace {

constexpr int kLuHicnText = 4088, kLuLwcnText = 4089, kLuTinTrans = 4090, kLuHicn = 4091, kLuLwcn = 4092,
              kLuTin = 4093, kLuTinOuter = 4094;

bool Ask(TEditWindow& w, const std::string& text, TAskKind kind, TAskIcon icon) {
    const auto& ask = EditDialogServices().Ask;
    return ask && ask(w.GetForm(), text, kind, icon);
}

void Inform(TEditWindow& w, const std::string& text, TAskIcon icon = TAskIcon::Information) {
    if (const auto& inform = EditDialogServices().Inform)
        inform(w.GetForm(), text, icon);
}

void Record(TEditWindow& w, int32_t flag) {
    if (const auto& record = EditDialogServices().RecordCommand)
        record(&w, flag);
}

TSetLayer* Layer(TEditWindow& w, int no) {
    TPlotCtl* p = w.GetPlotCtl();
    TSetLayer* l = p ? p->lpLayer[no] : nullptr;
    return IsTableRecord(l) ? l : nullptr;
}

void ShowLayer(TEditWindow& w, int no) {
    if (TSetLayer* l = Layer(w, no))
        l->bVisible = -1;
}

void RecordSurfaceItem(TEditWindow& w) {
    w.GetUndoList()->AddUndoData(ueMesh)->AddUndoHead(static_cast<void*>(nullptr), -1);
}

// The surface figures leave the area index before they are freed, so that
// it holds no freed figure while a pass waits.
void RemoveSurfaceFigures(TEditWindow& w) {
    if (TPlotCtl* p = w.GetPlotCtl()) {
        w.TakeLayerFiguresOutOfIndex({LU_TIN});
        RemoveLayerFigures(*p, {LU_TIN});
        w.FiguresLeftIndex();
    }
}

void AfterFigureRemoval(TEditWindow& w) {
    w.UpdateDRect();
    w.AllRedraw();
    w.SetModified(true);
}

} // namespace

bool WindowHasTinData(TEditWindow& w) {
    return HasTinData(&w);
}

bool WindowHasContours(TEditWindow& w) {
    TPlotCtl* p = w.GetPlotCtl();
    return p && HasLayerFigure(*p, {kLuHicn, kLuLwcn});
}

bool RemoveTinData(TEditWindow& w, bool record) {
    TLuxFile* lux = w.GetLux();
    if (!lux || !WindowHasTinData(w))
        return false;
    w.ToolMgr().AllCancel();
    if (record)
        RecordSurfaceItem(w);
    {
        // One rectangle pass for the removal (or none of its own inside a
        // rebuild): the surface figures leave the area index before they
        // are freed, so that it holds no freed figure while the pass waits.
        // Where the index is the last refill's, the rest of it stays and the
        // pass renews only what a refill would change; else the index is
        // emptied and the pass refills it whole, as it would after taking
        // out only the surface figures.
        TEditWindow::TRectPassScope pass(w);
        lux->MeshList().Clear();
        lux->SoilList().Clear();
        RemoveSurfaceFigures(w);
        if (const auto& deleted = SurfaceDialogServices().TinDeleted)
            deleted(w);
        w.UpdateEditedDRect();
    }
    w.AllRedraw();
    w.SetModified(true);
    return true;
}

bool RemoveContourData(TEditWindow& w) {
    if (!WindowHasContours(w))
        return false;
    w.ToolMgr().AllCancel();
    RemoveLayerFigures(*w.GetPlotCtl(), {kLuHicnText, kLuLwcnText, kLuHicn, kLuLwcn});
    AfterFigureRemoval(w);
    return true;
}

bool PassLandXmlSoilLayers(TEditWindow& w, const std::string& message) {
    TLuxFile* lux = w.GetLux();
    if (!lux || !lux->SoilList().HasLandXmlSoilLayer())
        return true;
    if (!w.IsDebug()) {
        Inform(w, message);
        return false;
    }
    if (!Ask(w, message + "\r\r" + "J-LandXMLの地層境界面を削除しますか？", TAskKind::YesNo,
             TAskIcon::Information))
        return false;
    lux->SoilList().Clear();
    return true;
}

bool MakeTinCommand(TEditWindow& w) {
    TLuxFile* lux = w.GetLux();
    const auto& dialog = SurfaceDialogServices().TinSettings;
    if (!lux || !PassLandXmlSoilLayers(w, kLandXmlRebuildMsg))
        return false;
    w.ToolMgr().AllCancel();
    TMakeMeshInfoRec info;
    bool applied = false;
    if (!dialog || !dialog(w, info, applied, 52000)) {
        if (applied)
            w.SetModified(true);
        return false;
    }
    w.SetModified(true);
    TLuSoilItemList soils;
    soils.MakeList(lux->SoilList());
    std::string name;
    if (lux->MeshList().Count() > 0) {
        if (!Ask(w, "現在の面データを破棄して、再作成を実行しますか？", TAskKind::YesNo,
                 TAskIcon::Information))
            return false;
        name = lux->MeshList().GetAttr(0).Name;
    }
    // One surface item for the whole rebuild: the removal records none of
    // its own, so one undo brings back the surfaces as they were.
    RecordSurfaceItem(w);
    {
        // One rectangle pass for the whole rebuild, after the last change.
        TEditWindow::TRectPassScope pass(w);
        TMeshMakingCallbacks cb;
        cb.Error = [&w](const std::string& m) { Inform(w, m, TAskIcon::Error); };
        // Where the new surfaces read no surface figure, the old figures wait
        // for the new faces: where they are the figures the faces make (the
        // same plan, in order), they only take the new heights and numbers,
        // as in the height adjustment; where they are the fresh tail of
        // block 0 they take the new faces in place (the new figures' records
        // are theirs) and so do their entries in the area index, those left
        // over freed after the index let them go; otherwise they go before
        // the new ones are made. Either way the drawing is that of a removal
        // and a build.
        const bool wait = WindowHasTinData(w) &&
                          std::none_of(info.FLayerInfo.begin(), info.FLayerInfo.end(),
                                       [](const TMakeMeshLayerInfo& l) { return l.FLayerNo == LU_TIN; });
        if (wait) {
            lux->MeshList().Clear();
            lux->SoilList().Clear();
            if (const auto& deleted = SurfaceDialogServices().TinDeleted)
                deleted(w);
            cb.Figures = [&w](const TTinTail& tail) {
                if (RenewTinPlotHeights(&w, &tail))
                    return;
                std::vector<THeader*> old, renewed, spare;
                THeader* before = nullptr;
                if (CollectTinTail(&w, old, before, &tail)) {
                    RenewTinPlotFigures(&w, old, before, renewed, &spare);
                    w.RenewLayerTailInIndex({LU_TIN}, old, renewed);
                    for (THeader* h : spare)
                        FreeHeader(h);
                    w.FiguresLeftIndex();
                    return;
                }
                RemoveSurfaceFigures(w);
                MakeTinPlotHeaders(&w);
            };
        } else {
            RemoveTinData(w, false);
        }
        const bool built = MakeTinFromDrawing(&w, true, info, cb);
        if (built && lux->MeshList().Count() > 0 && !name.empty())
            lux->MeshList().GetAttr(0).Name = name;
        soils.RebuildSoilLayers(lux->MeshList(), lux->SoilList());
        ShowLayer(w, kLuTin);
        ShowLayer(w, kLuTinTrans);
        SetSurfaceShowBit(w, kShowSurface, true);
        w.UpdateEditedDRect();
    }
    w.AllRedraw();
    Record(w, 209);
    return true;
}

bool OffsetCopyTinCommand(TEditWindow& w) {
    TLuxFile* lux = w.GetLux();
    if (!lux || !PassLandXmlSoilLayers(w, kLandXmlSoilMsg))
        return false;
    if (!WindowHasTinData(w)) {
        Inform(w, "土層面データ作成を実行するには、予め面データを作成して下さい");
        return false;
    }
    w.ToolMgr().AllCancel();
    TLuSoilItemList soils;
    soils.MakeList(lux->SoilList());
    const auto& dialog = SurfaceDialogServices().SoilSettings;
    if (!dialog || !dialog(w, soils, 52500))
        return false;
    w.SetModified(true);
    w.GetUndoList()->AddUndoData(ueOffsetCopyInfo)->AddUndoHead(static_cast<void*>(nullptr), -1);
    soils.RebuildSoilLayers(lux->MeshList(), lux->SoilList());
    w.AllRedraw();
    Inform(w, "土層面データ作成完了");
    Record(w, 208);
    return true;
}

bool DeleteTinCommand(TEditWindow& w) {
    TLuxFile* lux = w.GetLux();
    if (!lux || !WindowHasTinData(w))
        return false;
    if (!lux->SoilList().HasLandXmlSoilLayer()) {
        if (!Ask(w, "面データを削除してよろしいですか？", TAskKind::OkCancel, TAskIcon::Question))
            return false;
    } else if (!PassLandXmlSoilLayers(w, kLandXmlDeleteMsg)) {
        return false;
    }
    RemoveTinData(w);
    Record(w, 210);
    return true;
}

bool MakeContourCommand(TEditWindow& w) {
    TLuxFile* lux = w.GetLux();
    if (!lux || !WindowHasTinData(w)) {
        Inform(w, "等高線データを作成するには、予め面データの作成を実行して下さい");
        return false;
    }
    w.ToolMgr().AllCancel();
    bool applied = false;
    const auto& dialog = SurfaceDialogServices().ContourSettings;
    if (!dialog || !dialog(w, lux->MakeContourInfo(), applied, 55500)) {
        if (applied)
            w.SetModified(true);
        return false;
    }
    w.SetModified(true);
    if (WindowHasContours(w)) {
        if (!Ask(w, "現在の等高線データを破棄して、再作成を実行しますか？", TAskKind::YesNo,
                 TAskIcon::Information))
            return false;
        RemoveContourData(w);
    }
    MakeContourHeaders(&w);
    for (const auto& [line, label] : {std::pair{kLuHicn, kLuHicnText}, std::pair{kLuLwcn, kLuLwcnText}})
        if (Layer(w, line)) {
            ShowLayer(w, line);
            ShowLayer(w, label);
        }
    w.UpdateDRect();
    w.AllRedraw();
    Record(w, 211);
    return true;
}

bool DeleteContourCommand(TEditWindow& w) {
    if (!WindowHasContours(w) ||
        !Ask(w, "等高線データを削除してよろしいですか？", TAskKind::OkCancel, TAskIcon::Question))
        return false;
    RemoveContourData(w);
    Record(w, 212);
    return true;
}

void SetSurfaceShowBit(TEditWindow& w, int bit, bool on) {
    if (TPlotCtl* p = w.GetPlotCtl())
        p->SetShowBit(bit, on);
}

bool ApplySystemLayerColours(TEditWindow& w) {
    const TBrelStyle style = w.GetCadStyle();
    if (!HasStyle(style, kStyleDebug) && !HasStyle(style, kStyleLuFunctions))
        return false;
    static const std::pair<int, int> kRows[] = {{kLuHicnText, 14}, {kLuLwcnText, 15}, {kLuTinTrans, 16},
                                                {kLuHicn, 14},     {kLuLwcn, 15},     {kLuTin, 12},
                                                {kLuTinOuter, 13}};
    bool changed = false;
    for (const auto& [layer, entry] : kRows)
        if (TSetLayer* l = Layer(w, layer)) {
            const int32_t colour = GetHeightColorEntry(entry).nColorNo;
            if (l->nColor != colour) {
                l->nColor = colour;
                changed = true;
            }
        }
    if (changed)
        w.SetModified(true);
    return changed;
}

} // namespace kel
