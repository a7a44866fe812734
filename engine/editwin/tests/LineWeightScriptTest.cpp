// The line-weight script: the weight texts, the layer loop and its edge
// cases, worked out by hand from the template rules.
#include "engine/editwin/LineWeightScript.h"

#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DovRecord.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override { P = NewPlotCtl(); }
    void TearDown() override { DeletePlotCtl(P); }
    // Layer n named name on line style n with the weight and flags.
    void Layer(int32_t n, const char* name, int32_t weight, int32_t flags) {
        auto* s = dovtest::NewRecord<TSetLine>();
        s->nNo = n;
        s->LineWeight = weight;
        s->LWMode = flags;
        P->lpLine[n] = s;
        auto* l = dovtest::NewRecord<TSetLayer>();
        l->nNo = n;
        std::strncpy(l->szName, ToAnsi(name).c_str(), sizeof l->szName - 1);
        l->nLineNo = n;
        l->bVisible = -1;
        P->lpLayer[n] = l;
    }
    TPlotCtl* P = nullptr;
};

TEST_F(ScriptTest, WeightTexts) {
    struct Case {
        int32_t Weight, Flags;
        const char* Text;
    } cases[] = {
        {35, 0x100, "0.35"},     {211, 0x400, "2.11"}, {5, 0x500, "0.05"}, {0, 0x100, "Default"}, // no weight
        {212, 0x100, "Default"}, // above the largest standard weight
        {35, 0, "Default"},      // the style declares no weight
    };
    for (const Case& c : cases) {
        TSetLine s{};
        s.LineWeight = c.Weight;
        s.LWMode = c.Flags;
        EXPECT_EQ(LineWeightText(&s), c.Text) << c.Weight << " " << c.Flags;
    }
    EXPECT_EQ(LineWeightText(nullptr), "Default");
}

TEST_F(ScriptTest, DefaultTemplateLoopsOverTheLayers) {
    Layer(0, "0", 35, 0x100);
    Layer(5, "道路中心", 0, 0x100);
    const std::vector<std::string> t = DefaultLineWeightTemplate();
    ASSERT_EQ(t.size(), 26u);
    const std::vector<std::string> out = ExpandLineWeightTemplate(t, P, "/tmp/a.dxf");
    // 26 lines less the loop (5 lines) plus three lines for each layer.
    ASSERT_EQ(out.size(), 21u + 2 * 3);
    EXPECT_EQ(out[3], "_DXFIN \"/tmp/a.dxf\"");
    EXPECT_EQ(out[13], "-LAYER");
    const std::vector<std::string> loop(out.begin() + 14, out.begin() + 20);
    EXPECT_EQ(loop, (std::vector<std::string>{"LW", "0.35", "0", "LW", "Default", "道路中心"}));
    EXPECT_EQ(out[20], "");
    EXPECT_EQ(out[21], "_DXFOUT \"/tmp/a.dxf\"");
    EXPECT_EQ(out.back(), "QUIT Y");
    // The file: system code page, CR LF after every line, the last too.
    const std::string bytes = LineWeightScriptBytes({"a", "道路中心"});
    const AnsiString road = ToAnsi("道路中心");
    EXPECT_EQ(bytes, "a\r\n" + std::string(road.c_str(), road.size()) + "\r\n");
}

TEST_F(ScriptTest, CommentsUnclosedLoopsAndMissingLayers) {
    Layer(2, "L2", 40, 0x400);
    // Layer 0 is missing: lines outside the loop stay unchanged; keys are
    // found in any case; comment lines never reach the script; inside the
    // loop empty lines are dropped.
    const std::vector<std::string> t = {"'comment", "open %dxffile%",          ":LayLoop",    "",
                                        "'inner",   "w %LayWeight% %LAYNAME%", ":LAYLOOPEND", "end"};
    EXPECT_EQ(ExpandLineWeightTemplate(t, P, "x.dxf"),
              (std::vector<std::string>{"open %dxffile%", "w 0.40 L2", "end"}));
    Layer(0, "Z", 0, 0);
    EXPECT_EQ(ExpandLineWeightTemplate(t, P, "x.dxf"),
              (std::vector<std::string>{"open x.dxf", "w Default Z", "w 0.40 L2", "end"}));
    // No ":LAYLOOPEND": the loop line is written once and the rest normally.
    const std::vector<std::string> open = {":LAYLOOP", "", "n %LAYNAME%"};
    EXPECT_EQ(ExpandLineWeightTemplate(open, P, "x.dxf"), (std::vector<std::string>{":LAYLOOP", "", "n Z"}));
}

} // namespace
} // namespace kel
