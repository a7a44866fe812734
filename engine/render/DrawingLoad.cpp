#include "engine/render/DrawingLoad.h"

#include "engine/dov/BrelInsertFile.h"
#include "engine/dov/DovFile.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/FigureRect.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <functional>

namespace kel {

void EnsureInsertExtentUpdate() {
    static const bool installed = [] {
        SetInsertFileExtentUpdate([](TPlotCtl* plot, int32_t scale) {
            plot->nRangeFlg = 0;
            brelUpdateDRect(plot, scale);
        });
        return true;
    }();
    (void)installed;
}

void UpdateLoadedDrawing(TPlotCtl* plot) {
    EnsureInsertExtentUpdate();
    plot->nRangeFlg = 0;
    brelUpdateDRect(plot, View0Scale(plot, 1000));
}

namespace {

bool Updated(bool loaded, TPlotCtl* plot) {
    if (loaded && plot)
        UpdateLoadedDrawing(plot);
    return loaded;
}

// Loads the file, marks figures and writes the drawing back.
void MarkAndRewrite(const char* fileName, const std::function<void(THeader&)>& mark) {
    TScopedPlotCtl drawing;
    TPlotCtl* plot = drawing.p;
    try {
        if (!brelFileToMem(fileName, plot))
            return;
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                mark(*h);
    } catch (...) {
        return;
    }
    brelMemToFile(fileName, plot);
}

} // namespace

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT bool brelFileToMem2(const char* fileName, TPlotCtl* plot, TLuxFile* lux) {
    return kel::CBoundary(false, [&]() -> bool {
        EnsureInsertExtentUpdate();
        return Updated(brelFileToMem2_NoUpdate(fileName, plot, lux), plot);
    });
}

KEL_EXPORT bool brelFileToMem(const char* fileName, TPlotCtl* plot) {
    return kel::CBoundary(false, [&] { return brelFileToMem2(fileName, plot, nullptr); });
}

KEL_EXPORT bool LoadDrawingFile(const char16_t* fileName, TPlotCtl* plot, TLuxFile* lux) {
    return kel::CBoundary(false, [&]() -> bool {
        EnsureInsertExtentUpdate();
        return Updated(dwaFileToMem2W_NoUpdate(fileName, plot, lux), plot);
    });
}

KEL_EXPORT bool dwaFileToMem2W(const char16_t* fileName, TPlotCtl* plot, TLuxFile* lux) {
    return kel::CBoundary(false, [&] { return LoadDrawingFile(fileName, plot, lux); });
}

KEL_EXPORT bool dwaFileToMem2W_Mesh(const char16_t* fileName, TPlotCtl* plot, TLuxFile* lux,
                                    bool loadSideFile, bool clearFlag) {
    return kel::CBoundary(false, [&]() -> bool {
        EnsureInsertExtentUpdate();
        return Updated(dwaFileToMem2W_Mesh_NoUpdate(fileName, plot, lux, loadSideFile, clearFlag), plot);
    });
}

KEL_EXPORT bool dwaFileToMemW(const char16_t* fileName, TPlotCtl* plot) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!fileName)
            return false;
        const AnsiString name = ToAnsi(Utf16ToUtf8(fileName));
        return brelFileToMem(name.c_str(), plot);
    });
}

KEL_EXPORT void brelDelete_GroupNo(const char* fileName, std::int32_t groupNo) {
    kel::CBoundaryVoid([&] {
        MarkAndRewrite(fileName, [groupNo](THeader& h) {
            if (h.nGroupNo == groupNo)
                h.bPlot = false;
        });
    });
}

KEL_EXPORT void brelDelete_BlockNo(const char* fileName, std::int32_t blockNo) {
    kel::CBoundaryVoid([&] {
        MarkAndRewrite(fileName, [blockNo](THeader& h) {
            if (h.lpParent && h.lpParent->nBlock == blockNo)
                h.bPlot = false;
        });
    });
}

} // extern "C"
