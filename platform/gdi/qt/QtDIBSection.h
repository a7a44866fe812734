#pragma once
// Hit-test bitmaps over the QPainter image device.
#include "platform/gdi/DIBSection.h"

namespace kel::gdi {

// A white image of the given size drawn through a TQtImageDevice.
std::unique_ptr<TDIBSection> CreateQtDIBSection(int width, int height);
// Installs CreateQtDIBSection as the factory of CreateDIBSection.
void InstallQtDIBSections() noexcept;

} // namespace kel::gdi
