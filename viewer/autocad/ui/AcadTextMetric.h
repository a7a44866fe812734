#pragma once
// The CAD output's text extents from the toolkit's font metrics.
namespace kel {

// Installs the toolkit's measure for the DXF document's text extents.
void InstallAcadTextMetric();

} // namespace kel
