// Lighting of the scene's model classes in the frame: signs unlit, road
// surfaces and slopes lit.
#include "viewer/roadview/SceneDocView.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(SceneLighting, SignsAreDrawnUnlit) {
    EXPECT_FALSE(SceneClassLighting(TLightClass::Sign));
    EXPECT_TRUE(SceneClassLighting(TLightClass::Romen));
    EXPECT_TRUE(SceneClassLighting(TLightClass::Nori));
}

} // namespace
} // namespace kel
