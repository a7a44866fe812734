#pragma once
// The existing-ground objects of a CAD host in whose process the viewer runs.
// The scene document owns them and drives them: rebuilt from the host at
// every settings load, the per-object choices in chunk 1 of the settings
// file, the shift with the scene origin, the rebuild of models and display
// lists. The CAD output above implements them and installs the factory the
// document asks when it is made; without one a scene has none and keeps the
// chunk's bytes as read.
#include "engine/drawing/BrelPoint.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TGLPanelBase;
class TStream;

class ISceneGenkyo {
public:
    virtual ~ISceneGenkyo() = default;
    virtual int Count() const = 0;
    // Rebuilds the objects from the host (none without one).
    virtual void InitGenList() = 0;
    // Reads a block of per-object choices whole (EReadError for a bad one);
    // the step returned applies it to the objects there are then.
    virtual std::function<void()> ReadGenInfo(TStream& Stream) = 0;
    virtual void SaveGenInfo(TStream& Stream) const = 0;
    virtual void OffsetModelAll(std::int8_t Sign) = 0;
    virtual void RecreateObj(bool bMakeModel, TDrawType DrawType) = 0;
    // The objects' display lists (0 for none).
    virtual std::vector<std::int32_t> GLLists() const = 0;
    // Off-screen passes: the lists are set aside (the objects hold none) and
    // put back, the lists compiled meanwhile freed in the current context.
    virtual std::vector<std::int32_t> TakeGLLists() = 0;
    virtual void PutGLLists(const std::vector<std::int32_t>& Lists) = 0;
    // The names of the checked objects, in list order (the facilities a
    // railway drive stops at).
    virtual std::vector<std::string> CheckedNames() const { return {}; }
};

using TSceneGenkyoFactory =
    std::function<std::unique_ptr<ISceneGenkyo>(TGLPanelBase* GLPanel, const TPointX* OrgPoint)>;
// Installed once at start-up, before any scene is made.
void SetSceneGenkyoFactory(TSceneGenkyoFactory Factory);
const TSceneGenkyoFactory& SceneGenkyoFactory();

} // namespace kel
