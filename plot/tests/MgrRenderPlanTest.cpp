// A plan of an alignment (straight, clothoid, arc, clothoid, straight) with
// offset lines, main-point marks and Japanese station labels, drawn
// through the QPainter backend into a PNG and a PDF. Pixels are probed at
// positions computed from the geometry; the PDF's text is extracted with
// pdftotext to show that the Japanese labels survive.
#include "platform/gdi/qt/QtPainterDevice.h"
#include "plot/internal/MgrDraw.h"

#include "core/records/SyuElement.h"
#include "platform/gdi/tests/GuiApp.h"
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace kel {
namespace {

// Builds the rows element by element from the math library's end points
// (surveying order, axis mode 2).
struct TPlan {
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    TTeskHEI_BLOCK left{}, right{};
    std::vector<TTeskHEI_DATA> leftItems, rightItems;

    TPlan() {
        struct El {
            int curve;
            double sr, para, er, len;
        };
        const double A = 120, R = 300, L = A * A / R; // clothoids of 48 m
        const El els[] = {
            {1, 0, 0, 0, 150}, {3, 0, A, R, L}, {2, R, 0, R, 100}, {3, R, A, 0, L}, {1, 0, 0, 0, 120}};
        double x = 0, y = 0, s = 0.3, sta = 0;
        for (const El& el : els) {
            TTeskSYU_DATA r{};
            r.sta = sta;
            r.len = el.len;
            r.curve = el.curve;
            r.sr = el.sr;
            r.para = el.para;
            r.er = el.er;
            r.x1 = x;
            r.y1 = y;
            r.s1 = s;
            TSENKEId e{};
            e.mode = el.curve;
            e.x1 = x;
            e.y1 = y;
            e.s1 = s;
            e.rs = el.sr;
            e.para = el.para;
            e.re = el.er;
            e.len = el.len;
            double x2 = 0, y2 = 0, s2 = 0;
            nubSenkeiXYD1d(2, &e, nullptr, el.len, &x2, &y2, &s2);
            r.x2 = x2;
            r.y2 = y2;
            r.s2 = s2;
            rows.push_back(r);
            x = x2;
            y = y2;
            s = s2;
            sta += el.len;
        }
        TTeskSYU_DATA end{};
        end.sta = sta;
        end.curve = 0xFFFF;
        end.x1 = end.x2 = x;
        end.y1 = end.y2 = y;
        end.s1 = end.s2 = s;
        rows.push_back(end);
        syu.ssta = 0;
        syu.esta = sta;
        syu.nn = static_cast<std::int32_t>(rows.size());
        TTeskSYU_DATA* p = rows.data();
        std::memcpy(reinterpret_cast<char*>(&syu) + offsetof(TTeskSYU, data), &p, sizeof p);
        for (auto [items, blk, d] :
             {std::tuple{&leftItems, &left, -5.5}, std::tuple{&rightItems, &right, 5.5}}) {
            TTeskHEI_DATA h{};
            h.lsta1 = 0;
            h.lsta2 = sta;
            h.d1 = h.d2 = d;
            items->push_back(h);
            blk->NN = 1;
            TTeskHEI_DATA* q = items->data();
            std::memcpy(reinterpret_cast<char*>(blk) + offsetof(TTeskHEI_BLOCK, DATA), &q, sizeof q);
        }
    }
    // Centre-line point at a station (surveying order).
    void At(double sta, double off, double& X, double& Y) const {
        std::size_t i = 0;
        while (i + 2 < rows.size() && rows[i + 1].sta <= sta)
            ++i;
        const TTeskSYU_DATA& r = rows[i];
        const TSENKEId e = SyuRowElement(r);
        THEIKOUd o{};
        o.SetData(0, off, 0, off);
        double d;
        nubSenkeiXYD1d(2, &e, &o, sta - r.sta, &X, &Y, &d);
    }
};

constexpr std::uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;

// Draws the plan on a device of the given pixels for 300 x 225 mm paper.
void DrawPlan(const TPlan& plan, gdi::TGdiDevice* dev, int width, int height, TMgrCtrl& c) {
    mgrInit(&c, dev);
    mgrLimInit(&c);
    c.nModeFlag = 1;
    mgrSetAxis(&c, 1);
    mgrSyuLine(&c, &plan.syu, nullptr, 0, 0);
    c.nModeFlag = 0;
    mgrSetVVPort(&c, width, height);
    mgrSetVVSize(&c, 300, 225);
    mgrSetAxis(&c, 1);
    const std::int32_t scale = mgrGetLimScale(&c);
    double cx = 0, cy = 0;
    mgrGetV0Axis(&c, &cx, &cy);
    mgrSetScale(&c, scale);
    mgrSetV0Point(&c, 150, 112.5, cx, cy, 0);
    mgrSetVPort(&c, 0, 0, width, height);

    mgrSetPen(&c, 2, kRed);
    mgrSyuLine(&c, &plan.syu, nullptr, 0, 0);
    mgrSetPen(&c, 1, kBlue);
    mgrLineStyle(&c, 1, 3, 1, 0);
    mgrSyuLineEx(&c, &plan.syu, &plan.left, 0, 0, 0);
    mgrSyuLineEx(&c, &plan.syu, &plan.right, 0, 0, 0);
    mgrLineStyle(&c, 0, 0, 0, 0);

    mgrSetTextColor(&c, 0);
    mgrPrintStyleW(&c, u"ＭＳ ゴシック", 3, 0);
    mgrSetStrBase(&c, 10);
    for (int k = 0; k * 100 <= static_cast<int>(plan.syu.esta); ++k) {
        double X, Y;
        plan.At(k * 100.0, 12, X, Y);
        std::u16string label = u"測点 No.";
        for (const char ch : std::to_string(k * 5))
            label += static_cast<char16_t>(ch);
        mgrPrintW(&c, X, Y, label.c_str());
    }
    double X, Y;
    plan.At(0, -20, X, Y);
    mgrPrintW(&c, X, Y, u"起点 BP");
    // The end point lies near the top of the sheet and the labels run up
    // the page: anchor this one at its right end so that it runs downwards
    // and stays on the paper.
    plan.At(plan.syu.esta, -20, X, Y);
    mgrSetStrBase(&c, 30);
    mgrPrintW(&c, X, Y, u"終点 EP");
}

class RenderPlan : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kel::testing::EnsureGuiApp();
        std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
    }
    void SetUp() override {
        mgrInitClipRect();
        mgrSetMgrOrg(0, 0);
    }
    TPlan plan;
};

// Whether a pixel within r of (x, y) has the colour (by dominant channel).
bool Near(const QImage& img, int x, int y, int r, char channel) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= img.width() || py >= img.height())
                continue;
            const QColor q = img.pixelColor(px, py);
            if (channel == 'r' && q.red() > 200 && q.green() < 80 && q.blue() < 80)
                return true;
            if (channel == 'b' && q.blue() > 200 && q.red() < 80 && q.green() < 80)
                return true;
            if (channel == 'k' && q.red() < 80 && q.green() < 80 && q.blue() < 80)
                return true;
        }
    return false;
}

TEST_F(RenderPlan, PngShowsCentreLineOffsetsAndLabels) {
    gdi::TQtImageDevice dev(1200, 900);
    TMgrCtrl c{};
    DrawPlan(plan, &dev, 1200, 900, c);
    dev.End();
    const QImage& img = dev.Image();
    ASSERT_TRUE(img.save(QString::fromStdString(std::string(KEL_TEST_OUTPUT_DIR) + "/plotan-plan.png")));

    // The centre line at stations on the straight, the arc and the exit.
    for (double sta : {75.0, 150 + 48 + 50.0, 150 + 48 + 100 + 48 + 60.0}) {
        double X, Y;
        plan.At(sta, 0, X, Y);
        std::int32_t px = 0, py = 0;
        mgrConvAxis1(&c, X, Y, &px, &py);
        EXPECT_TRUE(Near(img, px, py, 1, 'r')) << "centre line at " << sta;
        plan.At(sta, 5.5, X, Y);
        mgrConvAxis1(&c, X, Y, &px, &py);
        EXPECT_TRUE(Near(img, px, py, 4, 'b')) << "offset line at " << sta;
        plan.At(sta, 2.7, X, Y); // between centre line and offset: paper
        mgrConvAxis1(&c, X, Y, &px, &py);
        EXPECT_FALSE(Near(img, px, py, 0, 'r') || Near(img, px, py, 0, 'b')) << "gap at " << sta;
    }
    // Ink of a label near its base point.
    double X, Y;
    plan.At(100, 12, X, Y);
    std::int32_t px = 0, py = 0;
    mgrConvAxis1(&c, X, Y, &px, &py);
    bool ink = false;
    for (int dx = -30; dx <= 30 && !ink; ++dx)
        for (int dy = -30; dy <= 30 && !ink; ++dy)
            ink = Near(img, px + dx, py + dy, 0, 'k');
    EXPECT_TRUE(ink);
    // A corner of the paper stays white.
    EXPECT_EQ(img.pixelColor(3, 3), QColor(255, 255, 255));
}

TEST_F(RenderPlan, PdfKeepsTheJapaneseLabels) {
    const std::string file = std::string(KEL_TEST_OUTPUT_DIR) + "/plotan-plan.pdf";
    std::filesystem::remove(file);
    {
        // 300 x 225 mm at 150 dpi.
        gdi::TQtPdfDevice dev(QString::fromStdString(file), 300, 225, 150);
        TMgrCtrl c{};
        DrawPlan(plan, &dev, 1772, 1329, c);
        dev.End();
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_GT(std::filesystem::file_size(file), 1000u);
    const std::string cmd = "pdftotext -enc UTF-8 '" + file + "' - 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        text.append(buf.data(), n);
    pclose(p);
    // Every label comes back whole, digits and Latin letters included, as a
    // line of its own (the labels lie apart on the sheet).
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t nl = text.find_first_of("\n\f", at);
        if (nl == std::string::npos)
            nl = text.size();
        std::string line = text.substr(at, nl - at);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        at = nl + 1;
    }
    const char* labels[] = {"測点 No.0",  "測点 No.5", "測点 No.10", "測点 No.15",
                            "測点 No.20", "起点 BP",   "終点 EP"};
    for (const char* label : labels)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(label)), 1) << label << "\n" << text;
}

} // namespace
} // namespace kel
