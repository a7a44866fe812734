#pragma once
// The model viewer's display data in OpenGL: one display list per batch
// (all figures, each mesh, each soil layer) with the textured photo tiles
// and the text labels, the calls of a frame and the guide planes drawn
// over it. Needs the panel's context to be current.
#include "viewer/modelview/DisplayData.h"

#include <vector>

namespace kel {

class TGLBitmapSup;
class TLu3DViewGuideStyleList;

struct TVMGLLists {
    unsigned Figures = 0;
    std::vector<unsigned> Meshes, Soils;
    std::vector<unsigned> Textures; // texture names made while compiling
    bool Valid = false;
    // Deletes the lists and the textures (context current).
    void Free();
};

// Compiles a batch into a new list; lit runs enable lighting when Light.
// Tile textures made on the way are added to Textures; the labels are
// drawn after the batch.
unsigned CompileBatch(const TVMBatch& B, bool Light, std::vector<unsigned>& Textures,
                      const std::vector<TVMTextLabel>* Texts = nullptr, double ZMid = 0, bool BlackBack = true);
// The polygon mode (fill or outline) is state of the context, set here and
// relied upon by the lists.
void UploadDisplayData(const TVMDisplayData& D, bool Light, bool Solid, TVMGLLists& L);
// Meshes that are shown, then soil layers in their colours (colour number 5
// for the highlighted layer), then the figures.
void CallDisplayData(const TVMDisplayData& D, const TVMGLLists& L, bool BlackBack, bool WideLines,
                     int HighlightSoil = -1);

// A tile image as a new texture object (with its mipmaps); 0 when the
// image does not load. Not inside a display list.
unsigned MakeTileTexture(const std::string& File);
// The texture over the tile's draped triangles (heights lowered by ZMid),
// white and opaque; nothing without a texture.
void DrawRasterTexture(const TVMTileRef& Tile, unsigned Texture, double ZMid);
// Text labels as 1-bit bitmaps, centred above their points, depth test off
// while they are drawn; black, white on a black background.
void DrawTextLabels(const std::vector<TVMTextLabel>& Texts, double ZMid, bool BlackBack);

// What the guide planes are drawn over: the shape extent (lowest x, y,
// highest x, y in model coordinates), the height range and the middle
// height the display lists were lowered by.
struct TVMGuideFrame {
    double ShapeRect[4] = {};
    double Low = 0, High = 0, ZMid = 0;
    bool BlackBack = true;
};
// The bounding box (edges of the extent between the lowest and highest
// height, their height labels at the corners) and the guide face (a
// translucent plane over the extent at its height, with labels), each as
// its style shows it.
void DrawGuidePlanes(const TLu3DViewGuideStyleList& Styles, const TVMGuideFrame& F, TGLBitmapSup& Labels);
// "標高 " and the height with three decimals at the four corners of the
// rectangle, at height Z - ZMid, in the colour (greys inverted on black).
void DrawGuideHeightText(TGLBitmapSup& Labels, const double Rect[4], double Z, double ZMid, int VAlign,
                         uint32_t Color, bool BlackBack);

} // namespace kel
