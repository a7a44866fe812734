#pragma once
// Whole-file images of the design-data objects: reading a file through the
// file cache, writing a built image safely, and comparing a file with the
// image an object writes now.
#include "core/base/Stream.h"

#include <functional>
#include <string>

namespace kel::roaddata {

using TImageReader = std::function<void(TStream&)>;
using TImageWriter = std::function<void(TStream&)>;

// False when the file is missing or Read raises; true when Read took it.
bool ReadImageFile(const std::string& FileName, const TImageReader& Read);
// The image Write builds, cut at its end and saved through a temporary
// beside the target; false when anything fails.
bool WriteImageFile(const std::string& FileName, const TImageWriter& Write);
// True unless the file exists and holds exactly the bytes Write builds.
bool ImageDiffersFromFile(const std::string& FileName, const TImageWriter& Write);

} // namespace kel::roaddata
