// Plotting a drawing file onto the image and PDF devices (engine/render
// RenderOutput.h, the QPainter device of platform/gdi) on the offscreen
// platform. Needs Qt: built where KEL_WITH_QT is on (KEL_FUZZ_NEEDS_QT).
// The input is a byte choosing the file-version setting and the draw order,
// then the drawing file. A drawing that loads plots onto an image the size
// of its paper at the resolution asked, the same image in every run, and
// onto a one-page PDF file.
#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DovSampleDrawing.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/render/qt/RenderOutput.h"
#include "fuzz/DovFuzzSupport.h"
#include "fuzz/FuzzSupport.h"

#include <QGuiApplication>

#include <cstdlib>

namespace {

using namespace kel;

void App() {
    static QGuiApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "kel_fuzz_plotimage";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    App();
    brelSetDOVFileVer(data[0] % 3);
    const auto order = static_cast<ERenderOrder>((data[0] >> 2) % 4);
    TPlotCtl* p = NewPlotCtl();
    if (!fuzz::LoadOrEmpty(p, data + 1, size - 1)) {
        DeletePlotCtl(p);
        return 0;
    }
    // A low resolution bounds the pixels of any paper.
    const double dpi = 12;
    const QImage img = RenderToImage(p, dpi, order);
    if (!img.isNull()) {
        KEL_FUZZ_CHECK(img.width() > 0 && img.height() > 0);
        KEL_FUZZ_CHECK(static_cast<long long>(img.width()) * img.height() <= 4000LL * 4000LL);
        KEL_FUZZ_CHECK(RenderToImage(p, dpi, order) == img);
    }
    const std::string pdf = fuzz::ScratchFolder() + "/plot.pdf";
    if (RenderToPdf(p, QString::fromStdString(pdf), 12)) {
        std::string bytes;
        KEL_FUZZ_CHECK(fuzz::ReadWholeFile(pdf, bytes));
        KEL_FUZZ_CHECK(bytes.rfind("%PDF", 0) == 0);
    }
    DeletePlotCtl(p);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    for (int setting = 0; setting < 3; ++setting) {
        brelSetDOVFileVer(setting);
        TPlotCtl* p = NewPlotCtl();
        dovtest::BuildSampleDrawing(*p, setting == 2);
        const std::vector<uint8_t> bytes = SaveBytes(p);
        for (int order = 0; order < 4; ++order)
            out.push_back(std::string(1, static_cast<char>(setting | (order << 2))) +
                          std::string(bytes.begin(), bytes.end()));
        DeletePlotCtl(p);
    }
    brelSetDOVFileVer(2);
}

} // namespace kel::fuzz
