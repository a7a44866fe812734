// The resolver over the engine library's window export, with a stand-in
// export in the test program (which exports its symbols).
#include "viewer/routecache/EditWindowLink.h"

#include "engine/drawing/BrelInterface.h"
#include "plot/Plotan.h"

#include <gtest/gtest.h>

namespace {

class TFakeWindow final : public kel::IBrelInterface {
public:
    kel::TMgrCtrl Ctl{};
    kel::TMgrCtrl* GetGrCtl() override { return &Ctl; }
};
TFakeWindow gWindow;

} // namespace

extern "C" __attribute__((visibility("default"))) void brelGetInterface(kel::IBrelInterface** Result,
                                                                        std::uint64_t Wnd);
extern "C" void brelGetInterface(kel::IBrelInterface** Result, std::uint64_t Wnd) {
    *Result = Wnd == 7 ? &gWindow : nullptr;
}

namespace kel {
namespace {

TEST(EditWindowLink, EngineWindowsReportTheirViewScale) {
    TBrelGetInterface old = SetBrelGetInterface(nullptr);
    ASSERT_TRUE(InstallEngineEditWindowResolver());
    gWindow.Ctl.dscFact[0] = -2.5;
    IBrelEditInterface* w = brelGetInterface(TBrelWindowHandle(7));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ViewScaleFactor(), -2.5);
    gWindow.Ctl.dscFact[0] = 4;
    EXPECT_EQ(brelGetInterface(TBrelWindowHandle(7))->ViewScaleFactor(), 4);
    EXPECT_EQ(brelGetInterface(TBrelWindowHandle(8)), nullptr);
    SetBrelGetInterface(old);
}

} // namespace
} // namespace kel
