#include "engine/rasterdrawing/RasterDrawing.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelPoint.h"
#include "platform/sys/Codec.h"

#include <memory>

namespace kel {

namespace {

// The scale of the raster drawings' sheets.
constexpr int32_t kRasterSheetScale = 1000;

void WriteSheetDrawing(const TKelDibz& raster, const std::string& drawingFile, const std::string& title,
                       const TDiskSetPaper& paper, double px, double py) {
    TDovCanvas canvas;
    canvas.BeginWriteData(Utf8ToUtf16(drawingFile), Utf8ToUtf16(title));
    try {
        canvas.addViewAngle(1, kRasterSheetScale, "", px, py, 0, 0, 0, &paper);
        canvas.BlockNo = 0;
        canvas.SetLayerNo(1);
        PlotDibz(canvas, raster);
    } catch (...) {
        // A drawing that could not be made whole is not written.
        canvas.AbandonWriteData();
        throw;
    }
    canvas.EndWriteData();
}

void WriteRasterDrawing(const TKelDibz& raster, const std::string& drawingFile, const std::string& title) {
    const TDiskSetPaper a0{1189, 841, 0, 0, 0, 0, 1};
    WriteSheetDrawing(raster, drawingFile, title, a0, 594, 420);
}

} // namespace

void WritePlacementDrawing(const TKelDibz& raster, const std::string& drawingFile, const std::string& title) {
    const TDiskSetPaper a4{210, 297, 10, 10, 10, 10, 1};
    WriteSheetDrawing(raster, drawingFile, title, a4, 138, 95);
}

void PlotDibz(TDovCanvas& canvas, const TKelDibz& raster) {
    TMemoryStream m;
    raster.SaveDibzData(m);
    std::unique_ptr<THeldBody, void (*)(THeldBody*)> held(NewHeldBody(m.Bytes().data(), uint32_t(m.Size())),
                                                          [](THeldBody* b) { BrelFreeMem(b); });
    canvas.PlotDib(held.get());
}

namespace {
bool ConvertImage(const TKelDibFileformat& format, const std::string& imageFile,
                  const std::string& drawingFile, const std::string& title, bool byName) {
    TKelDibz raster;
    std::unique_ptr<TKelDibReader> reader = format.MakeReader();
    reader->LoadFromFile(imageFile, raster.OrgDib());
    // An image without pixels is refused before a drawing is begun.
    if (raster.OrgDib().Empty())
        throw EKelDibError("ビットマップイメージがありません。");
    bool placed = false;
    const std::string world = format.FindWorldFile(imageFile);
    if (!world.empty()) {
        raster.LoadWorldFile(world);
        placed = true; // a world file that does not hold six numbers leaves the raster unplaced
    } else if (byName) {
        placed = raster.SetParamFromDMFileName(imageFile);
    }
    raster.SetOrgFileName(imageFile);
    WriteRasterDrawing(raster, drawingFile, title);
    return placed;
}
} // namespace

bool ConvertImageToDrawing(const TKelDibFileformat& format, const std::string& imageFile,
                           const std::string& drawingFile, const std::string& title) {
    return ConvertImage(format, imageFile, drawingFile, title, true);
}

bool ConvertImageToDrawingByWorldFile(const TKelDibFileformat& format, const std::string& imageFile,
                                      const std::string& drawingFile, const std::string& title) {
    return ConvertImage(format, imageFile, drawingFile, title, false);
}

void WriteImageDrawing(const TKelDib& image, const std::string& drawingFile, const std::string& title) {
    TKelDibz raster;
    raster.OrgDib() = image;
    WriteRasterDrawing(raster, drawingFile, title);
}

void WritePageDrawing(const TKelDib& image, double dpi, const std::string& drawingFile,
                      const std::string& title) {
    TKelDibz raster;
    raster.OrgDib() = image;
    if (dpi > 0 && image.Width() > 0 && image.Height() > 0) {
        // Metres of the drawing per pixel: 25.4 / dpi mm of paper at the
        // sheet's scale.
        const double pitch = 25.4 / dpi * kRasterSheetScale / 1000.0;
        // World-file terms: east and north of the centre of pixel (0, 0).
        const double east = -pitch * (image.Width() - 1) / 2.0;
        const double north = pitch * (image.Height() - 1) / 2.0;
        raster.SetWorldFileParam(east, north, pitch, -pitch);
    }
    WriteRasterDrawing(raster, drawingFile, title);
}

void InstallDibDrawingWriters() {
    SetDibDrawingWriters(ConvertImageToDrawing, WriteImageDrawing);
}

} // namespace kel
