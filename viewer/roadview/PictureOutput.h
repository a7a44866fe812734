#pragma once
// Pictures of the 3D view at any size: the view is rendered again off-screen
// in tiles of 512 x 512 pixels (each tile the part of one virtual viewport of
// the picture's size, placed by its distance from the bottom), collected in a
// big bitmap and written as BMP, JPEG or PNG. Printing uses the same tiles.
#include "platform/gdi/DIBUtils.h"
#include "platform/gdi/GdiDevice.h"
#include "viewer/dialogs/SaveOptions.h"
#include "viewer/roadview/BigBitmap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

class TGLPanelBase;

struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TBounds&) const = default;
};

inline constexpr int kTileSize = 512;
// Pictures above this many pixels are refused before anything is rendered.
inline constexpr std::int64_t kMaxPicturePixels = 200000000;

// What the tiles are rendered with: a view that renders the part (x, b, w,
// h) of a virtual ScnW x ScnH viewport, b counted from the bottom, into the
// lower-left w x h pixels of its off-screen DIB.
class IOffscreenView {
public:
    virtual ~IOffscreenView() = default;
    virtual void BeginOffscreen(int width, int height) = 0;
    virtual const gdi::TDIBSectionRec* RenderPart(int ScnW, int ScnH, int x, int b, int w, int h) = 0;
    // Frees what the pass made in the off-screen context and ends it; runs
    // also when a tile failed.
    virtual void EndOffscreen() = 0;
};

// The OpenGL panel's off-screen path; AfterPass frees the window's
// off-screen display lists before the context goes.
class TPanelOffscreenView : public IOffscreenView {
public:
    explicit TPanelOffscreenView(TGLPanelBase& panel) : FPanel(panel) {}
    void BeginOffscreen(int width, int height) override;
    const gdi::TDIBSectionRec* RenderPart(int ScnW, int ScnH, int x, int b, int w, int h) override;
    void EndOffscreen() override;
    std::function<void(TGLPanelBase&)> AfterPass;

private:
    TGLPanelBase& FPanel;
};

// One tile: its place in the picture (top-origin) and the part of the
// virtual viewport (bottom-origin b) it renders.
struct TTile {
    TBounds Place;
    int x = 0, b = 0;
    bool operator==(const TTile&) const = default;
};
// Full rows of 512 from the top, full columns from the left, the rest last.
std::vector<TTile> TileList(const TBounds& bounds);

using TTileProc = std::function<void(const TBounds& tile, const gdi::TDIBSectionRec& dib)>;
void RenderTiled(IOffscreenView& view, const TBounds& bounds, const TTileProc& proc);

// The tile's pixels (the lower-left part of the DIB) into the picture at the
// tile's place, or 1:1 onto a device.
void DrawTile(TBigBitmap& target, const TBounds& tile, const gdi::TDIBSectionRec& dib);
void DrawTile(gdi::TGdiDevice& target, const TBounds& tile, const gdi::TDIBSectionRec& dib);

// The picture W x H, 24 bits, rendered into the big bitmap.
void RenderToBigBitmap(IOffscreenView& view, int W, int H, TBigBitmap& bb);

// The two screens of a two-screen drive inside a W x H area; false for an
// unknown mode.
bool GetDivBounds(int mode, int W, int H, TBounds& B1, TBounds& B2);

// Size in pixels and line-width factor of the options; with SizeMode 0 the
// client size and no factor.
struct TPictureSize {
    int Width = 0, Height = 0;
    double LineFactor = 1.0;
    bool FactorSet = false;
};
TPictureSize GetPictureSize(const TSavePictureInfo& info, int clientWidth, int clientHeight);

enum class TPictureType { Bmp, Jpeg, Png };
// By extension without regard to case: ".jpg" JPEG, ".png" PNG, else BMP.
TPictureType PictureTypeOf(const std::string& fileName);

// Writers of the picture; each writes the named file through a temporary.
void WritePictureBMP(const TBigBitmap& bb, const std::string& fileName);
// The JPEG writer's default settings (quality 75).
void WritePictureJPEG(const TBigBitmap& bb, const std::string& fileName);
// Compression level 9, all five row filters allowed.
void WritePicturePNG(const TBigBitmap& bb, const std::string& fileName);

// What SavePicture needs of the window.
struct TPictureSource {
    IOffscreenView* View = nullptr;
    IOffscreenView* Partner = nullptr; // the second screen of a two-screen drive
    int ScreenDivIdx = 0;
    int ClientWidth = 0, ClientHeight = 0;
    // Line-width factor of frame drawing; back to 1.0 at the end.
    std::function<void(double)> SetLineWeight;
};
// Renders and writes one picture; EBigBitmapError for a size above the
// limits (nothing is rendered then).
void SavePicture(const std::string& fileName, const TSavePictureInfo& info, const TPictureSource& src);

} // namespace kel
