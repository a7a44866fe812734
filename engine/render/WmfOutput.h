#pragma once
// Chosen blocks of a drawing as a Windows metafile: the drawing is recorded
// at ten times the screen resolution, the header is rewritten to claim the
// screen resolution, a margin is added and the picture is saved as a
// placeable WMF; the host scales it by the returned factor 0.1.
#include "engine/drawing/PlotCtl.h"
#include "platform/gdi/MetafileDevice.h"
#include "platform/sys/KelExport.h"

#include <string>
#include <vector>

namespace kel {

// Every block of a drawing with the flag of being wanted and its visibility
// before the output.
class TBlockList {
public:
    struct TItem {
        int32_t No;
        bool Visible;
        bool bkVisible;
    };
    void Add(TPlotCtl* plot, TBlock* block);
    void Clear() { FList.clear(); }
    int32_t IndexOf(int32_t no) const;
    bool GetVisible(int32_t no) const;
    void SetVisible(int32_t no, bool v);
    bool GetbkVisible(int32_t no) const;
    void SetbkVisible(int32_t no, bool v);
    const std::vector<TItem>& Items() const noexcept { return FList; }

private:
    std::vector<TItem> FList;
};
void FillBlockList(TPlotCtl* plot, TBlockList& list);

// The header for a resolution (0: the screen's): millimetres, frame and
// micrometres from device sizes and bounds.
void SetEmfResolution(gdi::TEmfHeaderFields& h, double dpi);
// Widens bounds (device units) and frame (1/100 mm) by the margin given in
// device units, converted through millimetres per device unit for the frame.
void AddEmfMargin(gdi::TEmfHeaderFields& h, int32_t mx, int32_t my);
bool SaveEmfAsWmf(const gdi::TMetafileDevice& emf, const std::u16string& fileName, int32_t mx, int32_t my);

// While it lives, the metafile resolution is the given one, every block's
// visibility is its Visible flag in the list and the figure mask is on;
// its end gives back each block's visibility from bkVisible, the figure
// mask and the resolution as they were (also when an exception passes).
// The caller holds RenderLock().
class TChosenBlocksScope {
public:
    TChosenBlocksScope(TPlotCtl* plot, const TBlockList& list, int32_t metafileDpi);
    ~TChosenBlocksScope();
    TChosenBlocksScope(const TChosenBlocksScope&) = delete;
    TChosenBlocksScope& operator=(const TChosenBlocksScope&) = delete;

private:
    TPlotCtl* FPlot;
    const TBlockList& FList;
    int32_t FDpi;
    bool FMask;
};
// Plots the drawing's visible blocks into a metafile at the current metafile
// resolution (clip: the paper frame only), rewrites its header for headerDpi
// and saves it as a WMF with the margin (device units) on every side.
// False when there is nothing to plot or the file cannot be written.
bool SaveDrawingAsWmf(TPlotCtl* plot, const std::u16string& fileName, double headerDpi, bool clip,
                      int32_t margin);

// Screen resolution used for metafiles (96 unless set).
void SetScreenPixelsPerInch(int32_t dpi) noexcept;
int32_t ScreenPixelsPerInch() noexcept;

} // namespace kel

extern "C" {
KEL_EXPORT bool brelSaveWmf_WantNumber2(void* reserved, const char* fileName, kel::TPlotCtl* plot,
                                        const char* blockNumbers, double* left, double* top, double* scale,
                                        bool clip);
KEL_EXPORT bool brelSaveWmf_WantNumber(void* reserved, const char* fileName, kel::TPlotCtl* plot,
                                       const char* blockNumbers, double* left, double* top, double* scale);
KEL_EXPORT bool brelSaveWmf_WantNumber2_File(void* reserved, const char* fileName, const char* drawingFile,
                                             const char* blockNumbers, double* left, double* top,
                                             double* scale, bool clip);
KEL_EXPORT bool brelSaveWmf_WantNumber_File(void* reserved, const char* fileName, const char* drawingFile,
                                            const char* blockNumbers, double* left, double* top,
                                            double* scale);
}
