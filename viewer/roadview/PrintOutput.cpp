#include "viewer/roadview/PrintOutput.h"

#include <algorithm>
#include <cmath>

namespace kel {

TBounds PrintPlacement(int pageWidth, int pageHeight, int clientWidth, int clientHeight) {
    if (clientWidth <= 0 || clientHeight <= 0 || pageWidth <= 0 || pageHeight <= 0)
        return {};
    const double k = std::min(static_cast<double>(pageWidth) / clientWidth,
                              static_cast<double>(pageHeight) / clientHeight);
    const int w = static_cast<int>(std::trunc(clientWidth * k));
    const int h = static_cast<int>(std::trunc(clientHeight * k));
    return {(pageWidth - w) / 2, (pageHeight - h) / 2, w, h};
}

std::string PrintJobTitle(const std::string& dataName) {
    return "Velmar 画面印刷 [" + dataName + "]";
}

std::string OpenGLInfoText(const TGLInfo& i) {
    std::vector<std::string> lines = {
        "GL_VENDOR   = \"" + i.Vendor + "\"", "GL_RENDERER = \"" + i.Renderer + "\"",
        "GL_VERSION  = \"" + i.Version + "\"", "----------------------------------------"};
    switch (i.DriverType) {
    case 0:
        lines.push_back("DRIVER = ICD");
        break;
    case 1:
        lines.push_back("DRIVER = MCD");
        break;
    case 2:
        lines.push_back("DRIVER = GENERIC");
        break;
    default:
        break;
    }
    lines.push_back("COLORBITS = " + std::to_string(i.ColorBits));
    lines.push_back("GL_DEPTH_BITS = " + std::to_string(i.DepthBits));
    lines.push_back("GL_MAX_TEXTURE_SIZE = " + std::to_string(i.MaxTextureSize));
    if (i.Debug) {
        lines.push_back("----------------------------------------");
        for (int v = 0; v < 6; ++v)
            lines.push_back("GL_VERSION_1_" + std::to_string(v) + " = " + (i.Versions[v] ? "True" : "False"));
    }
    std::string out;
    for (std::size_t k = 0; k < lines.size(); ++k)
        out += (k ? "\n" : "") + lines[k];
    return out;
}

} // namespace kel
