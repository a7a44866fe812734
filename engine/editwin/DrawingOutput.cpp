#include "engine/editwin/DrawingOutput.h"

#include "core/base/ScopedSetter.h"
#include "engine/controls/MessageDlg.h"
#include "engine/dov/DovFile.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/internal/WriteBeside.h"
#include "engine/render/DrawParam.h"
#include "engine/render/DrawingLoad.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/win/SafeFile.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace kel {

void MetafilePaperPixels(const TPlotCtl* plot, int32_t dpi, int64_t& width, int64_t& height) {
    double w = 0, h = 0;
    View0Paper(plot, w, h);
    width = int64_t(std::floor(w * dpi / 25.4 + 0.5));
    height = int64_t(std::floor(h * dpi / 25.4 + 0.5));
}

void SetEmfReferenceResolution(gdi::TEmfHeaderFields& header, int32_t dpi) noexcept {
    if (dpi <= 0)
        return;
    header.szlMillimeters = {int32_t(std::lround(header.szlDevice.cx * 25.4 / dpi)),
                             int32_t(std::lround(header.szlDevice.cy * 25.4 / dpi))};
    header.szlMicrometers = {int32_t(std::lround(header.szlDevice.cx * 25400.0 / dpi)),
                             int32_t(std::lround(header.szlDevice.cy * 25400.0 / dpi))};
}

void WidenEmfFrame(gdi::TEmfHeaderFields& header, double mm) noexcept {
    const int32_t d = int32_t(std::lround(mm * 100));
    header.rclFrame.left -= d;
    header.rclFrame.top -= d;
    header.rclFrame.right += d;
    header.rclFrame.bottom += d;
}

std::vector<TPlotCtl*> DrawingsOf(const void* list) {
    std::vector<TPlotCtl*> r;
    const auto* l = static_cast<const TBrelDrawingList*>(list);
    if (!l || l->Count <= 0 || !l->Items)
        return r;
    for (int32_t i = 0; i < l->Count; ++i)
        if (l->Items[i])
            r.push_back(l->Items[i]);
    return r;
}

bool DrawingToMetafile(TPlotCtl* plot, const std::string& outFile, const TBrelOutInfo& info, bool enhanced,
                       const std::vector<TPlotCtl*>& under) {
    if (!plot || outFile.empty())
        return false;
    const int32_t factor = info.WmfFine ? 3 : 1;
    const TScopeRestore keep([dpi = GetMetafileDpi()] { SetMetafileDpi(dpi); });
    SetMetafileDpi(kScreenDpi * factor);
    int64_t w = 0, h = 0;
    MetafilePaperPixels(plot, kScreenDpi * factor, w, h);
    if (enhanced && (w > kEmfMaxPixels || h > kEmfMaxPixels)) {
        dwaMessageDlg(
            "用紙サイズが大きい為、EMF形式では保存できませんでした。\r\n低解像度に変更して保存して下さい。",
            mtError, {mbOK}, 0);
        return false;
    }
    if (!enhanced && (w > kWmfMaxPixels || h > kWmfMaxPixels)) {
        dwaMessageDlg("用紙サイズが大きいため、WMF形式では保存できませんでした。\r\n"
                      "低解像度とするか、EMF形式に変更して保存して下さい。",
                      mtError, {mbOK}, 0);
        return false;
    }
    if (enhanced) {
        const TEditExchangeServices& ex = EditExchangeServices();
        if (!ex.EmfOut)
            return false;
        return WriteFileBeside(outFile,
                               [&](const std::string& temp) { return ex.EmfOut(plot, under, temp, info); });
    }
    std::unique_ptr<gdi::TMetafileDevice> emf = MakeDrawingEmf(kTargetMetafile, plot, info, true, under);
    if (!emf)
        return false;
    const std::vector<uint8_t> bytes = emf->WmfBytes();
    win::SaveFileSafely(outFile, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        0644);
    return true;
}

namespace {

// The metafiles given out by handle and not yet taken back.
std::mutex gEmfMutex;
std::unordered_map<void*, std::unique_ptr<gdi::TMetafileDevice>>& EmfHandles() {
    static std::unordered_map<void*, std::unique_ptr<gdi::TMetafileDevice>> handles;
    return handles;
}

} // namespace

std::unique_ptr<gdi::TMetafileDevice> TakeEnhMetafile(void* handle) {
    std::lock_guard<std::mutex> lock(gEmfMutex);
    auto it = EmfHandles().find(handle);
    if (it == EmfHandles().end())
        return nullptr;
    std::unique_ptr<gdi::TMetafileDevice> dev = std::move(it->second);
    EmfHandles().erase(it);
    return dev;
}

} // namespace kel

using namespace kel;

void* brelGetDovEnhMetaFile(int32_t Mode, TPlotCtl* PlotCtl, const void* List, const TBrelOutInfo* OutInfo) {
    return CBoundary(static_cast<void*>(nullptr), [&]() -> void* {
        if (!PlotCtl || !OutInfo || !IsTableRecord(PlotCtl->lpViewAngle[0]))
            return nullptr;
        const TScopedSetter keep(PlotCtl->nBkColor);
        if (PlotCtl->nBkColor != 255)
            PlotCtl->nBkColor = 0;
        const int32_t target = Mode == 2 || Mode == 3 ? kTargetMetafile : 0;
        std::unique_ptr<gdi::TMetafileDevice> dev =
            MakeDrawingEmf(target, PlotCtl, *OutInfo, true, DrawingsOf(List));
        if (!dev)
            return nullptr;
        void* handle = dev.get();
        std::lock_guard<std::mutex> lock(gEmfMutex);
        EmfHandles()[handle] = std::move(dev);
        return handle;
    });
}

bool brelDovToWmf(TPlotCtl* PlotCtl, const void* List, const char* OutFile, const TBrelOutInfo* OutInfo,
                  bool Enhanced) {
    return CBoundary(false, [&] {
        if (!OutFile || !OutInfo)
            return false;
        return DrawingToMetafile(PlotCtl, AnsiFileName(OutFile), *OutInfo, Enhanced, DrawingsOf(List));
    });
}

bool brelDovToMetaFile_Size(const char* DovFile, const char* OutFile, int32_t PixWidth, int32_t PixHeight,
                            bool Enhanced, bool Fine, int32_t Reserved) {
    (void)Reserved;
    return CBoundary(false, [&] {
        if (!DovFile || !OutFile)
            return false;
        const std::string dov = AnsiFileName(DovFile), out = AnsiFileName(OutFile);
        // The file's drawing, its first stored view standing in for view 0.
        TFileDrawing d(dov, true, true);
        if (!d.Loaded)
            return false;
        TBrelOutInfo info{};
        info.ColorMode = 64;
        info.TextTransparent = true;
        info.PixWidth = PixWidth;
        info.PixHeight = PixHeight;
        info.WmfFine = Fine && PixWidth == 0 && PixHeight == 0;
        return DrawingToMetafile(d.P, out, info, Enhanced);
    });
}

bool brelDovToMetaFile(const char* DovFile, const char* OutFile, bool Enhanced, bool Fine, int32_t Reserved) {
    return brelDovToMetaFile_Size(DovFile, OutFile, 0, 0, Enhanced, Fine, Reserved);
}
