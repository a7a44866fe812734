#include "viewer/scene/SceneGenkyo.h"

namespace kel {

namespace {
TSceneGenkyoFactory& Factory() {
    static TSceneGenkyoFactory f;
    return f;
}
} // namespace

void SetSceneGenkyoFactory(TSceneGenkyoFactory F) {
    Factory() = std::move(F);
}

const TSceneGenkyoFactory& SceneGenkyoFactory() {
    return Factory();
}

} // namespace kel
