#pragma once
// Drawing files placed in a road scene, read through the drawing engine and
// handed to the scene's drawing data as its visible figures and its rasters.
#include "viewer/roadmodel/RDDOVList.h"

#include <memory>
#include <string>

namespace kel {

// The drawing file FileName as the scene takes it; nil when the file is
// missing or cannot be read.
std::unique_ptr<IRDDovDrawing> LoadSceneDrawing(const std::string& FileName);

} // namespace kel
