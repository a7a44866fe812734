/*
 * Turns a user's file choice into a saved DXF drawing and, on request, opens it. The two optional
 * callbacks replace the dialog and the desktop call, and an empty choice ends the run before
 * anything is written.
 */
#include "viewer/autocad/ui/AcadDrawingFile.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <filesystem>

namespace kel {

namespace {

std::string DialogChoice(QWidget* Parent) {
    return QFileDialog::getSaveFileName(Parent, QString::fromUtf8("DXF出力"), QString(),
                                        QString::fromUtf8("DXFファイル (*.dxf)"))
        .toStdString();
}

bool DesktopOpen(const std::string& FileName) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(FileName)));
}

bool HasDxfExtension(const std::string& f) {
    const std::string e = std::filesystem::path(f).extension().string();
    return SameAsciiNoCase(e, ".dxf");
}

} // namespace

std::string SaveAcadDrawing(QWidget* Parent, TAcadDxfDocument& Doc, bool Open,
                            const TAcadDrawingFileProcs& Procs) {
    std::string file = Procs.ChooseFile ? Procs.ChooseFile(Parent) : DialogChoice(Parent);
    if (file.empty())
        return file;
    // Only the last extension counts, in either case: "b.DXF" stays as it is, while "plan.v2"
    // becomes "plan.v2.dxf".
    if (!HasDxfExtension(file))
        file += ".dxf";
    Doc.SaveAs(file);
    // Runs after the save, so the drawing stays on disk when this throws.
    if (Open && !(Procs.OpenFile ? Procs.OpenFile(file) : DesktopOpen(file)))
        throw EKelError("図面を開けませんでした: " + file);
    return file;
}

} // namespace kel
