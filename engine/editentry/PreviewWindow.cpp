#include "engine/editentry/PreviewWindow.h"

#include "engine/drawing/DxfOption.h"
#include "engine/editentry/EditEntry.h"
#include "engine/editentry/ModuleIcon.h"
#include "engine/editwin/ui/EditForm.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace kel {

namespace {

// What the creation callback needs: the comment and the owner; it hands
// back the window.
struct TPreviewOpen {
    QWidget* Owner = nullptr;
    std::string Comment; // system code page
    QPointer<QWidget> Window;
};

void PreviewCreated(void* Data, std::uint64_t Handle) {
    auto* open = static_cast<TPreviewOpen*>(Data);
    brelSetTitleFormat(Handle, open->Comment.c_str());
    brelSetOutFileName(Handle, 0, open->Comment.c_str());
    if (TKelAD00Form* form = TKelAD00Form::FromHandle(Handle)) {
        if (open->Owner)
            form->setParent(open->Owner, form->windowFlags() | Qt::Window);
        form->setWindowModality(Qt::ApplicationModal);
        open->Window = form;
    }
}

} // namespace

void OpenModalPreviewWindow(QWidget* Owner, const std::vector<TDovFileList>& Pages, std::uint64_t Style) {
    if (Pages.empty())
        return;
    TPreviewOpen open;
    open.Owner = Owner;
    const TDovFileList& first = Pages.front();
    open.Comment.assign(first.lpComment, strnlen(first.lpComment, sizeof first.lpComment));
    const TWindowCreatedProcRef created{&PreviewCreated, &open};
    const std::uint64_t parent = Owner ? std::uint64_t(Owner->winId()) : 0;
    const std::uint64_t modeless = Style & ~(std::uint64_t(1) << csModal);
    const std::int64_t h =
        brelOpenWindow(parent, std::int32_t(Pages.size()), Pages.data(), 0, 0, modeless, nullptr, &created);
    if (h == 0 || !open.Window)
        return;
    // The window deletes itself when closed.
    QEventLoop loop;
    QObject::connect(open.Window.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

bool ShowLoadedModelViewer(QWidget* Owner, TPlotCtl* Plot, const std::string& FileName) {
    using TModelViewer3 = void (*)(uintptr_t Owner, const void* Bounds, TPlotCtl* Plot, const char* HelpFile,
                                   int32_t HelpContext, const char16_t* FileName);
    const auto viewer = reinterpret_cast<TModelViewer3>(dlsym(RTLD_DEFAULT, "brel3DModelViewer3"));
    if (!viewer)
        return false;
    const uintptr_t owner = Owner ? uintptr_t(Owner->window()->winId()) : 0;
    const std::u16string name = Utf8ToUtf16(FileName);
    viewer(owner, nullptr, Plot, nullptr, 0, name.c_str());
    return true;
}

std::int32_t PreviewHelpEvent(const TGetBrelHelpContextEvent& Opener, TDwaHelpGene Request) {
    return Opener && Request == mhSaveAllDlg ? Opener(Request) : -1;
}

std::uint64_t OpenSectionPreviewWindow(QWidget* Owner, const std::vector<TDovFileList>& Pages,
                                       const std::vector<std::string>& OutNames, IBrelHelpContext* Help) {
    if (Pages.empty())
        return 0;
    const QIcon icon = LoadModuleIcon(
        win::ModulePathOf(reinterpret_cast<const void*>(&OpenSectionPreviewWindow)), "PREVIEW");
    std::uint64_t style = 0;
    for (TBrelStyleItem item : {csFileConv, csPrint, csPages, csFontViewBtn, csLayerSetup, csMoveFig,
                                csFontEdit, csMovePitch, csMFigFormHide, csDxfMillimeter})
        style |= std::uint64_t(1) << item;
    const std::uint64_t parent = Owner ? std::uint64_t(Owner->winId()) : 0;
    const std::int64_t h =
        brelOpenWindow(parent, std::int32_t(Pages.size()), Pages.data(), 0, 0, style, nullptr, nullptr);
    if (h <= 0)
        return 0;
    const std::uint64_t handle = std::uint64_t(h);
    // The preview saves all its pages at once: the write-all switch is on
    // for this window.
    if (TKelAD00Form* form = TKelAD00Form::FromHandle(handle)) {
        form->StyleContext().WriteFileAll = true;
        form->SetStyle(form->Style());
    }
    brelSetTitleFormat(handle, ToAnsi("地盤高確認 %%C").c_str());
    SetWindowIcon(handle, icon);
    if (Help) {
        // The opener's event is copied now: the preview never reaches back
        // into a window that may have gone.
        brelSetHelpEvent(handle, Help->Get_HelpFile().c_str(),
                         [opener = Help->Get_RequestHelpConText()](TDwaHelpGene request) {
                             return PreviewHelpEvent(opener, request);
                         });
    }
    IBrelInterface* window = nullptr;
    brelGetInterface(&window, handle);
    if (window)
        window->SetDrawOrder(true);
    for (size_t k = 0; k < OutNames.size() && k < Pages.size(); ++k)
        brelSetOutFileName(handle, std::int32_t(k), ToAnsi(OutNames[k]).c_str());
    return handle;
}

} // namespace kel
