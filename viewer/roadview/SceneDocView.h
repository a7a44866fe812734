#pragma once
// What the road viewer does with its scene document: opening a scene file
// in viewer mode with its extent, moving the models to the origin and
// making their display lists, calling one list property of every item, the
// lighting of a model class and the frame's switches from the options.
#include "viewer/roadview/FrameLists.h"
#include "viewer/roadview/SceneExtent.h"

#include <cstdint>
#include <string>

namespace kel {

class TTeskAPE;

// Reads the scene (the document unchanged on failure), switches its routes
// to viewer mode and enlarges Extent by what they hold.
void OpenSceneFile(TTeskAPE& Doc, const std::string& FileName, TSceneExtent& Extent);
// With Rebuild the origin is set and the models move to it once; the
// display lists are made anew (the panel's context made current for it).
void RecreateSceneObjects(TTeskAPE& Doc, const TPointX& Origin, bool Rebuild, TDrawType DrawType);
// The list of one property of every route (context current).
void CallSceneLists(const TTeskAPE& Doc, const std::string& Prop);
bool SceneClassLighting(TLightClass Class);
// The draw type, display switches and background colour (a Windows colour
// value) of the scene options.
void SceneFrameSwitches(const TTeskAPE& Doc, TFrameSwitches& S, std::uint32_t& BackColor);

} // namespace kel
