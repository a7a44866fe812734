#pragma once
// What the road viewer does with its scene document: opening a scene file
// in viewer mode with its extent, moving the models to the origin and
// making their display lists, calling one list property of every item, the
// lighting of a model class and the frame's switches from the options.
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadview/FrameLists.h"
#include "viewer/roadview/SceneExtent.h"
#include "viewer/scene/RDRoute.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kel {

class TTeskAPE;
class TPFromData;

// Reads the scene (the document unchanged on failure), switches its routes
// to viewer mode and enlarges Extent by what they hold.
void OpenSceneFile(TTeskAPE& Doc, const std::string& FileName, TSceneExtent& Extent);
// With Rebuild the origin is set and the models move to it once; the
// display lists are made anew (the panel's context made current for it):
// the routes', then the placed and plan-linked drawings' (built around the
// roads).
void RecreateSceneObjects(TTeskAPE& Doc, const TPointX& Origin, bool Rebuild, TDrawType DrawType);
// The list of one property of every route, then of every placed drawing
// and every plan-linked drawing (context current).
void CallSceneLists(const TTeskAPE& Doc, const std::string& Prop);
bool SceneClassLighting(TLightClass Class);
// The draw type, display switches and background colour (a Windows colour
// value) of the scene options.
void SceneFrameSwitches(const TTeskAPE& Doc, TFrameSwitches& S, std::uint32_t& BackColor);

// The routes' and drawings' display lists of an off-screen pass. Lists live in the
// context that compiled them, so the window's lists do not exist in the
// off-screen context: Build (off-screen context current) sets the window's
// list identifiers aside and compiles the models again there; Free
// (the same context current) deletes those lists and puts the window's
// identifiers back. Free runs also after a Build that failed part way.
class TOffscreenSceneLists {
public:
    // Line widths of the lists are multiplied by LWFactor (the picture's
    // line-width factor).
    void Build(TTeskAPE& Doc, TDrawType DrawType, double LWFactor = 1.0);
    void Free(TTeskAPE& Doc);
    bool Built() const noexcept {
        return !FSaved.empty() || !FSavedDov.empty() || FGenkyoTaken || !FSavedPForm.empty();
    }

private:
    std::vector<std::pair<TRDRoute*, TRDRoute::TGLListSet>> FSaved;
    std::vector<std::pair<TRDDOVData*, std::array<std::int32_t, 6>>> FSavedDov;
    std::vector<std::int32_t> FSavedGenkyo;
    bool FGenkyoTaken = false;
    std::vector<std::pair<TPFromData*, std::array<std::int32_t, 2>>> FSavedPForm;
};

} // namespace kel
