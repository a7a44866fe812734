#pragma once
// The debug log of the importers: failures that an export reports only by
// its result (or by nothing) and facts worth a trace, such as the release
// of a DWG file or a resolved raster path. Lines go to standard error and
// the last ones are kept for inspection.
#include <string>
#include <vector>

namespace kel {

void ImportDebugLog(const std::string& line);
// The kept lines, oldest first (at most 256).
std::vector<std::string> ImportDebugLines();
void ClearImportDebugLines();

} // namespace kel
