#pragma once
// The model viewer's display data in OpenGL: one display list per batch
// (all figures, each mesh, each soil layer) and the calls of a frame.
// Needs the panel's context to be current.
#include "viewer/modelview/DisplayData.h"

#include <vector>

namespace kel {

struct TVMGLLists {
    unsigned Figures = 0;
    std::vector<unsigned> Meshes, Soils;
    bool Valid = false;
    // Deletes the lists (context current).
    void Free();
};

// Compiles a batch into a new list; lit runs enable lighting when Light.
unsigned CompileBatch(const TVMBatch& B, bool Light);
// The polygon mode (fill or outline) is state of the context, set here and
// relied upon by the lists.
void UploadDisplayData(const TVMDisplayData& D, bool Light, bool Solid, TVMGLLists& L);
// Meshes that are shown, then soil layers in their colours (colour number 5
// for the highlighted layer), then the figures.
void CallDisplayData(const TVMDisplayData& D, const TVMGLLists& L, bool BlackBack, bool WideLines,
                     int HighlightSoil = -1);

} // namespace kel
