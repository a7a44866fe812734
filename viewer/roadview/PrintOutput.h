#pragma once
// Printing the view fitted to the page and the OpenGL information text.
#include "viewer/roadview/PictureOutput.h"

#include <string>
#include <vector>

namespace kel {

// The printed place of a client area on a page (printer pixels): scaled by
// the smaller ratio, centred.
TBounds PrintPlacement(int pageWidth, int pageHeight, int clientWidth, int clientHeight);
// "Velmar 画面印刷 [%s]" with the data name (empty without one).
std::string PrintJobTitle(const std::string& dataName);

struct TGLInfo {
    std::string Vendor, Renderer, Version;
    int DriverType = 0; // 0 ICD, 1 the mini client driver, 2 generic (software)
    int ColorBits = 0, DepthBits = 0, MaxTextureSize = 0;
    bool Debug = false;
    bool Versions[6] = {}; // 1.0 .. 1.5
};
// The lines of the information box, joined by line breaks.
std::string OpenGLInfoText(const TGLInfo& info);

} // namespace kel
