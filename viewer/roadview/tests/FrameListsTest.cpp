#include "viewer/roadview/FrameLists.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kel {
namespace {

std::vector<std::string> Props(const std::vector<TFrameListStep>& plan) {
    std::vector<std::string> out;
    for (const auto& s : plan)
        out.insert(out.end(), s.Props.begin(), s.Props.end());
    return out;
}
bool Has(const std::vector<std::string>& v, const std::string& p) {
    return std::find(v.begin(), v.end(), p) != v.end();
}

TEST(FrameLists, LinesBeforeSurfacesAndEdgesOnlyWithShadedFaces) {
    TFrameSwitches s;
    const auto face = FrameListPlan(s);
    const auto p = Props(face);
    // All switches on, no drawings: 31 properties of the table's rows but the drawings'.
    EXPECT_EQ(p.front(), "GLList_WLINE");
    EXPECT_EQ(p.back(), "GLList_OFKPITCHTEXT");
    EXPECT_TRUE(Has(p, "GLList_NORI_EDGE"));
    EXPECT_TRUE(Has(p, "GLList_GEN"));
    EXPECT_FALSE(Has(p, "GLList_SURFACE"));
    const auto firstSurface = std::find_if(face.begin(), face.end(), [](auto& x) { return x.Surface; });
    EXPECT_EQ(firstSurface->Props[0], "GLList_ROAD");
    EXPECT_TRUE(std::all_of(firstSurface, face.end(), [](auto& x) { return x.Surface; }));
    for (TDrawType t : {TDrawType::dtWire, TDrawType::dtPers}) {
        s.DrawType = t;
        const auto plan = FrameListPlan(s);
        for (const auto& step : plan) {
            for (const auto& prop : step.Props)
                EXPECT_EQ(prop.find("_EDGE"), std::string::npos) << prop;
            EXPECT_FALSE(StepLit(step, t, true)) << step.Props[0];
        }
    }
}

TEST(FrameLists, SwitchesDrawingsAndDriveState) {
    TFrameSwitches s;
    s.HasDrawings = true;
    s.PlotPoint = false;
    auto p = Props(FrameListPlan(s));
    EXPECT_FALSE(Has(p, "GLList_GEN")) << "the cross-section ground gives way to drawings";
    EXPECT_TRUE(Has(p, "GLList_SURFACE"));
    EXPECT_FALSE(Has(p, "GLList_POINT"));
    EXPECT_EQ(p.back(), "GLList_TRANS");
    s.Driving = true;
    EXPECT_FALSE(Has(Props(FrameListPlan(s)), "GLList_OFKPITCHTEXT"));
    s.DrivePaused = true;
    EXPECT_TRUE(Has(Props(FrameListPlan(s)), "GLList_OFKPITCHTEXT"));
    s.PlotRomen = false;
    p = Props(FrameListPlan(s));
    for (const char* gone :
         {"GLList_ROAD", "GLList_KIMEN", "GLList_RAIL", "GLList_GENKYO", "GLList_PFORM", "GLList_PFORM_EDGE"})
        EXPECT_FALSE(Has(p, gone)) << gone;
    // Lighting: shaded faces and a lit class only.
    const TFrameListStep road{{"GLList_ROAD"}, true, TLightClass::Romen};
    EXPECT_TRUE(StepLit(road, TDrawType::dtFace, true));
    EXPECT_FALSE(StepLit(road, TDrawType::dtFace, false));
    const TFrameListStep edge{{"GLList_NORI_EDGE"}, false, TLightClass::Unlit};
    EXPECT_FALSE(StepLit(edge, TDrawType::dtFace, true));
}

} // namespace
} // namespace kel
