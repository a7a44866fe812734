#include "viewer/roadview/ui/RoadOutput.h"

#include "core/base/ScopedSetter.h"
#include "core/values/TempFiles.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/controls/FormState.h"
#include "engine/controls/MessageDlg.h"
#include "engine/glview/GLPanel.h"
#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/gdi/qt/QtPrintFile.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "viewer/roadview/DriveMovie.h"
#include "viewer/roadview/DriveSession.h"
#include "viewer/roadview/ModelOutput.h"
#include "viewer/roadview/PrintOutput.h"
#include "viewer/roadview/SceneDocView.h"
#include "viewer/roadview/ui/BitmapDevice.h"
#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/TeskAPE.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace kel {

namespace {

constexpr std::uint32_t MB_YESNO = 0x04, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
                        MB_ICONINFORMATION = 0x40;
constexpr int IDYES = 6;

const char* kNoPrinter = "標準プリンタが存在しないか、設定に問題があります";

std::string BaseName(const std::string& file) {
    return QFileInfo(QString::fromStdString(file)).completeBaseName().toStdString();
}

// The data the window shows: the scene file in viewer mode, else the
// project's settings file.
std::string ShownData(const TTeskRD00Form& form) {
    return form.BrwFile().empty() ? form.SettingsFileName() : form.BrwFile();
}

struct TBusy {
    TTeskRD00Form& f;
    TBusy(TTeskRD00Form& form, const std::string& text) : f(form) { f.ShowBusy(text); }
    ~TBusy() { f.HideBusy(); }
};

} // namespace

// ---- movie screens

void TPanelMovieScreen::BeginRecording(int width, int height) {
    FPanel.ReleaseContext(); // the window's context would block the off-screen one
    FPanel.BeginOffscreenRendering(width, height);
}

void TPanelMovieScreen::EndRecording() {
    FPanel.EndOffscreenRendering();
}

void TPanelMovieScreen::RenderFrame(const TSaveAviSupRec& rec, bool second, gdi::TBitmap& into) {
    TFpuGuard fpu;
    if (DrawState)
        DrawState(rec, second);
    FPanel.OffscreenRenderingEx(into.Width(), into.Height(), 0, 0, into.Width(), into.Height(), into);
}

// ---- printing

void PrintViewOn(QPrinter& printer, IOffscreenView& view, IOffscreenView* partner, int screenDivIdx,
                 int clientWidth, int clientHeight) {
    // A PDF file is replaced only by the complete print.
    gdi::TPrintFile file(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return; // printing has not started: nothing is printed
    {
        gdi::TQtPainterDevice dc(&painter, gdi::EGdiDeviceKind::Printer);
        // Printer pixels: the painter's device coordinates on the page.
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        const TBounds place = PrintPlacement(page.width(), page.height(), clientWidth, clientHeight);
        auto print = [&](IOffscreenView& v, const TBounds& b) {
            RenderTiled(
                v, b, [&](const TBounds& tile, const gdi::TDIBSectionRec& dib) { DrawTile(dc, tile, dib); });
        };
        struct End {
            QPainter& p;
            ~End() {
                if (p.isActive())
                    p.end();
            }
        } end{painter};
        TBounds B1, B2;
        if (partner && GetDivBounds(screenDivIdx, place.Width, place.Height, B1, B2)) {
            B1.Left += place.Left;
            B1.Top += place.Top;
            B2.Left += place.Left;
            B2.Top += place.Top;
            print(view, B1);
            print(*partner, B2);
        } else {
            print(view, place);
        }
    }
    file.Commit(); // the document is complete: the painter has ended it
}

// ---- the commands

TRoadOutput::TRoadOutput(TTeskRD00Form& form)
    : QObject(&form), FForm(form), FOptions(std::make_unique<TTeskRD01Form>()) {
    setObjectName(QStringLiteral("RoadOutput"));
    InstallBitmapDeviceFactory();
    FOptions->SetRoadMode(form.IsRoadMode());
    FOptions->LoadReg();
    form.installEventFilter(this);
}

TRoadOutput::~TRoadOutput() = default;

bool TRoadOutput::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
        FEscape = true;
    return QObject::eventFilter(o, e);
}

void TRoadOutput::SavePicture(const std::string& fileName, const TSavePictureInfo& info) {
    if (!FForm.GLPanel)
        return;
    if (!FView)
        FView = std::make_unique<TPanelOffscreenView>(*FForm.GLPanel);
    TPictureSource src;
    src.View = FView.get();
    // A two-screen drive: the partner's view is the second screen.
    std::optional<TPanelOffscreenView> partner;
    if (TTeskRD00Form* sub = FForm.SubForm(); sub && sub->GLPanel) {
        partner.emplace(*sub->GLPanel);
        src.Partner = &*partner;
        src.ScreenDivIdx = FForm.ScreenDivIdx();
    }
    src.ClientWidth = FForm.pnlCanvas ? FForm.pnlCanvas->width() : FForm.GLPanel->ClientWidth();
    src.ClientHeight = FForm.pnlCanvas ? FForm.pnlCanvas->height() : FForm.GLPanel->ClientHeight();
    src.SetLineWeight = SetLineWeight;
    TFpuGuard fpu;
    kel::SavePicture(fileName, info, src);
}

void TRoadOutput::itmSavePictureClick() {
    FOptions->LoadReg_Picture();
    int index = ReadFormRegInteger(kSaveOptionsSection, "FilterIndexImage", 3);
    QString name = SaveDialogStart(ShownData(FForm), QString::fromStdString(BaseName(FForm.BrwFile())));
    const bool ok =
        ExecuteSaveDialog(&FForm, FOptions->pnlPicture, QStringLiteral("静止画保存"),
                          QStringLiteral("ビットマップファイル(*.bmp)|*.bmp|JPEGファイル(*.jpg)|*.jpg|"
                                         "PNGファイル(*.png)|*.png"),
                          index, QStringLiteral("JPG"), name);
    WriteFormRegInteger(kSaveOptionsSection, "FilterIndexImage", index);
    if (!ok)
        return;
    RememberSaveFolder(name);
    try {
        TBusy busy(FForm, "静止画保存中");
        SavePicture(name.toStdString(), FOptions->PictureInfo());
    } catch (const std::exception& e) {
        dwaMessageBox(e.what(), "エラー", MB_ICONERROR, 0);
        return;
    }
    FOptions->SaveReg_Picture();
}

QPrinter& TRoadOutput::Printer() {
    if (FPrinter)
        return *FPrinter;
    FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // No printer installed: the toolkit's PDF printer stands in, writing to
    // a file the print dialog names (the data name's, in the home folder).
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        std::string name = DataName ? DataName() : std::string();
        if (name.empty())
            name = BaseName(FForm.BrwFile());
        if (name.empty())
            name = "Velmar";
        FPrinter->setOutputFileName(
            QDir::home().filePath(QString::fromStdString(name) + QStringLiteral(".pdf")));
    }
    return *FPrinter;
}

void TRoadOutput::itmPrintSetupClick() {
    QPrinter& printer = Printer();
    if (!printer.isValid()) {
        dwaMessageBox(kNoPrinter, "エラー", MB_ICONERROR, 0);
        return;
    }
    QPageSetupDialog dlg(&printer, &FForm);
    dlg.exec();
}

void TRoadOutput::itmPrintClick() {
    QPrinter& printer = Printer();
    if (!printer.isValid()) {
        dwaMessageBox(kNoPrinter, "エラー", MB_ICONERROR, 0);
        return;
    }
    QPrintDialog dlg(&printer, &FForm);
    if (dlg.exec() != QDialog::Accepted || !FForm.GLPanel)
        return;
    TBusy busy(FForm, "印刷中");
    printer.setDocName(QString::fromStdString(PrintJobTitle(DataName ? DataName() : std::string())));
    if (!FView)
        FView = std::make_unique<TPanelOffscreenView>(*FForm.GLPanel);
    std::optional<TPanelOffscreenView> partner;
    if (TTeskRD00Form* sub = FForm.SubForm(); sub && sub->GLPanel)
        partner.emplace(*sub->GLPanel);
    TFpuGuard fpu;
    PrintViewOn(printer, *FView, partner ? &*partner : nullptr, FForm.ScreenDivIdx(),
                FForm.pnlCanvas->width(), FForm.pnlCanvas->height());
}

void TRoadOutput::itmOpenGLClick() {
    TGLInfo info;
    if (TGLPanelBase* p = FForm.GLPanel) {
        info.Vendor = p->GetString(GL_VENDOR);
        info.Renderer = p->GetString(GL_RENDERER);
        info.Version = p->GetString(GL_VERSION);
        info.DriverType = static_cast<int>(p->GLDriverType()); // ICD, the mini client driver, generic
        info.ColorBits = p->BPP();
        info.DepthBits = p->Depth();
        info.MaxTextureSize = p->GetInteger(GL_MAX_TEXTURE_SIZE);
        int major = 0, minor = 0;
        std::sscanf(info.Version.c_str(), "%d.%d", &major, &minor);
        for (int v = 0; v < 6; ++v)
            info.Versions[v] = major > 1 || (major == 1 && minor >= v);
    }
    info.Debug = std::getenv("KEL_DEBUG_WINDOW") != nullptr;
    dwaMessageBox(OpenGLInfoText(info), "情報", MB_ICONINFORMATION, 0);
}

void TRoadOutput::SaveSceneFile(const std::string& fileName) {
    TTeskAPE* doc = FForm.APEDATA();
    if (!doc)
        throw EKelError("保存に失敗しました。");
    // The document writes real coordinates whatever the models' shift.
    doc->Road3DSaveToFile(fileName);
}

void TRoadOutput::itmSaveModelClick() {
    FForm.MenuLoopEnter();
    const TScopeRestore menuTime([this] { FForm.MenuLoopExit(); });
    // The dialog offers the types that can be written now; a stored type
    // that cannot (DWG without its encoder) gives way to DXF.
    const std::vector<int> types = ModelFileTypes();
    const auto typeOf = [&types](int row) {
        return row >= 1 && row <= static_cast<int>(types.size()) ? types[static_cast<std::size_t>(row) - 1]
                                                                 : kModelFilterDXF;
    };
    int row =
        ModelDialogRow(types, ReadFormRegInteger(kSaveOptionsSection, "FilterIndexCAD", kModelFilterDWG));
    QString name = SaveDialogStart(ShownData(FForm), QString::fromStdString(BaseName(FForm.BrwFile())));
    FOptions->SaveDlgTypeChange(typeOf(row));
    const bool ok = ExecuteSaveDialog(
        &FForm, FOptions->pnlModel, QStringLiteral("モデルデータ保存"),
        QString::fromStdString(ModelDialogFilter(types)), row,
        typeOf(1) == kModelFilterDWG ? QStringLiteral("DWG") : QStringLiteral("DXF"), name,
        [this, &typeOf](int i) { FOptions->SaveDlgTypeChange(typeOf(i)); },
        [this] { FForm.ShowHelpTopic(7200); });
    if (!ok)
        return;
    RememberSaveFolder(name);
    const int index = typeOf(row);
    FForm.repaint();
    WriteFormRegInteger(kSaveOptionsSection, "FilterIndexCAD", index);
    const std::string file = name.toStdString();
    if (IsSceneFileName(file)) {
        try {
            SaveSceneFile(file);
        } catch (const std::exception& e) {
            dwaMessageBox(std::string("保存に失敗しました。\r") + e.what(), "エラー", MB_ICONERROR, 0);
            return;
        }
        dwaMessageBox("保存しました\r" + file, "情報", MB_ICONINFORMATION, 0);
        return;
    }
    TTeskAPE* doc = FForm.APEDATA();
    if (!doc)
        return;
    {
        // The drawing holds real coordinates: the models leave the scene
        // origin for the write and return to it on every way out.
        doc->OffsetModelAll(1);
        const TScopeRestore back([doc] { doc->OffsetModelAll(-1); });
        bool written = false;
        try {
            written = SaveModel(file, index,
                                FOptions->OutputTriangles() ? TRosenOutputType::rtTriangle
                                                            : TRosenOutputType::rtPolyline,
                                FOptions->OutputDriveLine());
        } catch (const std::exception& e) {
            dwaMessageBox(std::string("保存に失敗しました。\r") + e.what(), "エラー", MB_ICONERROR, 0);
            return;
        }
        // A converter that wrote nothing is reported, never passed over.
        if (!written) {
            dwaMessageBox("保存に失敗しました。\r" + file, "エラー", MB_ICONERROR, 0);
            return;
        }
    }
    FOptions->SaveReg();
    // Confirmed as the scene file's save is.
    dwaMessageBox("保存しました\r" + file, "情報", MB_ICONINFORMATION, 0);
}

std::vector<TDriveLinePoint> TRoadOutput::AddDriveLinePoints() {
    TTeskAPE* doc = FForm.APEDATA();
    if (!doc || !FForm.DriveGeometry || !doc->RouteList() || doc->RouteList()->Count() == 0)
        return {};
    TRDRouteList& L = *doc->RouteList();
    int idx = doc->Option().DriveIndex;
    if (idx < 0 || idx >= L.Count())
        idx = 0;
    TDriveRouteList path(FForm.DriveGeometry.get());
    TDriveRouteChoice choice;
    choice.PreviewPause = FForm.Drive().PreviewsOnePause;
    choice.OverIC = FForm.Drive().DrivesOverIC;
    MakeDriveRoute(path, *L.Items(idx), choice);
    return DriveLinePoints(path);
}

void TRoadOutput::WriteModelDrawing(TDovCanvas& canvas, TRosenOutputType DxfType, bool OutputDriveLine) {
    FForm.APEDATA()->DrawGLObject(TOutputMode::omDXF, DxfType, &canvas);
    if (!OutputDriveLine)
        return;
    const std::vector<TDriveLinePoint> line = AddDriveLinePoints();
    std::vector<TPointX> pts;
    pts.reserve(line.size());
    for (const TDriveLinePoint& p : line)
        pts.push_back(TPointX{p.x, p.y, p.z});
    canvas.SetLayerNo(canvas.addLayer("DRIVEINGLINE", 7, 0));
    canvas.LineNo = 0;
    canvas.Color = 7;
    if (!pts.empty())
        canvas.PlotPolyLineZ(static_cast<std::int32_t>(pts.size()), pts.data());
}

bool TRoadOutput::SaveModel(const std::string& fileName, int filterIndex, TRosenOutputType DxfType,
                            bool OutputDriveLine) {
    TTeskAPE* doc = FForm.APEDATA();
    if (!doc)
        throw EKelError("保存に失敗しました。");
    // The output switches as the drawing needs them, restored on every way out.
    TModelDrawingSwitches switches;
    // The masters the list and the routes held before, given back after.
    TRDRouteList& L = *doc->RouteList();
    std::vector<std::pair<TRDMST*, TRDIMGList*>> held{{L.RDMST(), L.RDIMG()}};
    for (int i = 0; i < L.Count(); ++i)
        held.emplace_back(L.Items(i)->RDMST(), L.Items(i)->RDIMG());
    struct TRestore {
        TRDRouteList& L;
        const std::vector<std::pair<TRDMST*, TRDIMGList*>>& held;
        ~TRestore() {
            L.SetRDMST(held[0].first);
            L.SetRDIMG(held[0].second);
            for (int i = 0; i < L.Count() && std::size_t(i) + 1 < held.size(); ++i) {
                L.Items(i)->SetRDMST(held[std::size_t(i) + 1].first);
                L.Items(i)->SetRDIMG(held[std::size_t(i) + 1].second);
            }
        }
    } restore{L, held};
    TBusy busy(FForm, "モデルデータを保存中");
    L.SetRDMST(doc->RDMST());
    L.SetRDIMG(doc->RDIMG());
    for (int i = 0; i < L.Count(); ++i) {
        L.Items(i)->SetRDMST(doc->RDMST());
        L.Items(i)->SetRDIMG(doc->RDIMG());
    }
    const std::string dov = MakeTempFileName();
    struct TRemove {
        const std::string& f;
        ~TRemove() {
            std::error_code ec;
            std::filesystem::remove(f, ec);
        }
    } remove{dov};
    {
        TDovCanvas canvas;
        canvas.BeginWriteData(Utf8ToUtf16(dov), u"OUTPUT");
        TDiskSetPaper paper{};
        paper.nWidth = 100;
        paper.nHeight = 100;
        const TViewPoint& vp = *doc->CurVP();
        canvas.addViewAngle(1, vp.eyeY, vp.eyeX, 0, &paper);
        canvas.PlotPaperLine(false, false);
        WriteModelDrawing(canvas, DxfType, OutputDriveLine);
        canvas.EndWriteData();
    }
    const auto convert = ConvertDrawing ? ConvertDrawing : ConvertModelDrawing;
    return convert(dov, fileName, ModelConversionFlags(filterIndex));
}

bool TRoadOutput::SaveMovieDlg(std::string& fileName, TAviSaveRec& rec) {
    int index = ReadFormRegInteger(kSaveOptionsSection, "FilterIndexVideo", 1);
    QString name = fileName.empty()
                       ? SaveDialogStart(ShownData(FForm), QString::fromStdString(BaseName(FForm.BrwFile())))
                       : QString::fromStdString(fileName);
    const bool ok = ExecuteSaveDialog(
        &FForm, FOptions->pnlMovie, QStringLiteral("動画保存"),
        QStringLiteral("Windows ビデオファイル(*.avi)|*.avi|MP4 ビデオファイル(*.mp4)|*.mp4"), index,
        QStringLiteral("avi"), name, [this](int i) { FOptions->SetEnabledCodec(i == 1); });
    fileName = name.toStdString();
    if (ok)
        RememberSaveFolder(name);
    FOptions->SaveReg();
    WriteFormRegInteger(kSaveOptionsSection, "FilterIndexVideo", index);
    int w = 0, h = 0;
    FOptions->Size(w, h);
    rec = MakeMovieRecord(FOptions->FPS(), w, h, FOptions->BitRate(), FForm.pnlCanvas->width(),
                          FForm.pnlCanvas->height(), FOptions->SelectedCodec());
    return ok;
}

int TRoadOutput::SaveMovie(const std::string& fileName, const TAviSaveRec& rec, IMovieDrive& drive,
                           TPanelMovieScreen& screen, IMovieDrive* partnerDrive,
                           TPanelMovieScreen* partnerScreen, int screenDivIdx) {
    TMovieCallbacks cb;
    FEscape = false;
    cb.Progress = [this](int i, int n) {
        FForm.UpdateBusy("動画データ保存中(" + std::to_string(i + 1) + "/" + std::to_string(n) +
                         ") 中止:[ESC]");
        QApplication::processEvents();
    };
    cb.StopRequested = [this] {
        QApplication::processEvents();
        if (!FEscape)
            return false;
        FEscape = false;
        FForm.HideBusy();
        if (ConfirmStop)
            return ConfirmStop();
        return dwaMessageBox("動画データの保存を中止してよろしいですか？", "確認", MB_YESNO | MB_ICONQUESTION,
                             0) == IDYES;
    };
    for (TPanelMovieScreen* s : {&screen, partnerScreen}) {
        if (s && !FOptions->DispPlane())
            s->Plan = nullptr;
        if (s && !FOptions->DispRouteName())
            s->Captions = nullptr;
    }
    if (!partnerScreen)
        partnerDrive = nullptr;
    int result = 0;
    std::string reason;
    {
        TBusy busy(FForm, "動画データ保存中(1/1) 中止:[ESC]");
        FForm.setEnabled(false);
        struct Enable {
            QWidget& w;
            ~Enable() { w.setEnabled(true); }
        } enable{FForm};
        result = kel::SaveMovie(fileName, rec, drive, partnerDrive, screen,
                                partnerDrive ? partnerScreen : nullptr, screenDivIdx, cb, &reason);
    }
    dwaMessageBox(MovieResultMessage(result, reason), result == 1 ? "情報" : "エラー",
                  result == 1 ? MB_ICONINFORMATION : MB_ICONERROR, 0);
    return result;
}

TRoadOutput* RoadOutputOf(TTeskRD00Form& form) {
    return static_cast<TRoadOutput*>(
        form.findChild<QObject*>(QStringLiteral("RoadOutput"), Qt::FindDirectChildrenOnly));
}

namespace {

// One screen of a recorded drive: the window's eye where its path is at
// the frame, the route and station of that place for the captions.
struct TDriveScreenState {
    TTeskRD00Form& Form;
    const TDriveRouteList& Path;
    std::string Route, Station;

    void Apply(double pos, double time) {
        TRDRouteList& routes = *Form.APEDATA()->RouteList();
        const TDriveFrame f = ComputeDriveFrame(Path, pos, time, routes.IsExistRvinRoute(), Form.GetVP(),
                                                [this](const TRDXYD& p) {
                                                    Route = p.Route ? p.Route->Name() : std::string();
                                                    Station = QString::number(p.sta, 'f', 3).toStdString();
                                                    return std::string();
                                                });
        if (f.Ok)
            Form.SetVP(f.VP);
    }
    void Attach(TPanelMovieScreen& screen, bool second) {
        screen.DrawState = [this, second](const TSaveAviSupRec& rec, bool) {
            Apply(second ? rec.CurPos2 : rec.CurPos1, rec.CurTime);
        };
        screen.Captions = [this] { return std::vector<std::string>{"線形:" + Route, "測点:" + Station}; };
        screen.OnRepaint = [this] { Form.GLRepaint(); };
        screen.Plan = [this](gdi::TBitmap& inset) {
            IPlanViewForm* plan = Form.PlanView();
            return plan && plan->DrawInset(inset);
        };
    }
};

} // namespace

int TRoadOutput::RecordDrive(const std::string& fileName, const TDriveRouteList& Path, TTeskRD00Form* Partner,
                             const TDriveRouteList* PartnerPath) {
    if (!FForm.GLPanel || !FForm.APEDATA())
        return 0;
    if (!Partner || !PartnerPath || !Partner->GLPanel || !Partner->APEDATA()) {
        Partner = nullptr;
        PartnerPath = nullptr;
    }
    TDrivePathMovie own(Path);
    // Railway movies hold still frames where the sight point meets an
    // interference range.
    if (!FForm.IsRoadMode())
        own.SetInterference(FForm.PrepareRailInterference(Path.PreDriveInfo.NoStopInterfere));
    std::optional<TDrivePathMovie> other;
    TDriveScreenState ownState{FForm, Path, {}, {}};
    std::optional<TDriveScreenState> otherState;
    TPanelMovieScreen ownScreen(*FForm.GLPanel);
    std::optional<TPanelMovieScreen> otherScreen;
    ownState.Attach(ownScreen, false);
    if (Partner) {
        other.emplace(*PartnerPath);
        otherState.emplace(TDriveScreenState{*Partner, *PartnerPath, {}, {}});
        otherScreen.emplace(*Partner->GLPanel);
        otherState->Attach(*otherScreen, true);
    }
    // The viewpoints and the plan's drive come back however the recording ends.
    struct TRestore {
        TTeskRD00Form& own;
        TTeskRD00Form* partner;
        ~TRestore() {
            for (TTeskRD00Form* f : {&own, partner})
                if (f) {
                    if (IPlanViewForm* plan = f->PlanView()) {
                        plan->UpdateDriveData(nullptr);
                        plan->RedrawRoutes();
                    }
                    f->PopVP();
                    f->GLRepaint();
                }
        }
    } restore{FForm, Partner};
    FForm.PushVP();
    if (Partner)
        Partner->PushVP();
    if (IPlanViewForm* plan = FForm.PlanView())
        plan->UpdateDriveData(&Path);
    if (Partner)
        if (IPlanViewForm* plan = Partner->PlanView())
            plan->UpdateDriveData(PartnerPath);
    return SaveMovie(fileName, FAviSave, own, ownScreen, Partner ? &*other : nullptr,
                     Partner ? &*otherScreen : nullptr, FForm.ScreenDivIdx());
}

void AttachOffscreenSceneLists(TTeskRD00Form& form) {
    TGLPanelBase* panel = form.GLPanel;
    if (!panel)
        return;
    // Every off-screen pass of the panel (pictures, prints, movie frames)
    // draws the scene from lists compiled in its own context, with the
    // line-width factor of the picture being made.
    auto lists = std::make_shared<TOffscreenSceneLists>();
    auto lineFactor = std::make_shared<double>(1.0);
    if (TRoadOutput* out = RoadOutputOf(form))
        out->SetLineWeight = [lineFactor](double f) { *lineFactor = f; };
    panel->OnOffscreenBegin = [&form, lists, lineFactor](TGLPanelBase&) {
        if (TTeskAPE* doc = form.APEDATA())
            lists->Build(*doc, form.GetDrawType(), *lineFactor);
        // Lines without a width of their own take the factor as well.
        glLineWidth(static_cast<GLfloat>(*lineFactor));
    };
    panel->OnOffscreenEnd = [&form, lists](TGLPanelBase&) {
        if (TTeskAPE* doc = form.APEDATA())
            lists->Free(*doc);
    };
}

TRoadOutput* AttachRoadOutput(TTeskRD00Form& form) {
    auto* out = new TRoadOutput(form);
    AttachOffscreenSceneLists(form);
    QMenu* file = form.Menu("mnuFile");
    QAction* before = form.Action("itmExit");
    auto item = [&](const char* name, const char* caption, void (TRoadOutput::*handler)()) {
        QAction* a = form.Action(name);
        if (!a && file) {
            a = new QAction(QString::fromUtf8(caption), file);
            a->setObjectName(QString::fromLatin1(name));
            file->insertAction(before, a);
        }
        if (a) {
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            QObject::connect(a, &QAction::triggered, out, [out, handler] { (out->*handler)(); });
        }
    };
    item("itmSavePicture", "静止画保存(&S)...", &TRoadOutput::itmSavePictureClick);
    item("itmSaveModel", "モデルデータ保存(&M)...", &TRoadOutput::itmSaveModelClick);
    item("itmPrint", "印刷(&P)...", &TRoadOutput::itmPrintClick);
    item("itmPrintSetup", "プリンタの設定(&R)...", &TRoadOutput::itmPrintSetupClick);
    if (file && before)
        file->insertSeparator(before);
    item("itmOpenGL", "OpenGL情報(&I)", &TRoadOutput::itmOpenGLClick);
    return out;
}

} // namespace kel
