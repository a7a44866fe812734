/*
 * Carries a sub-editor window from the host's file name to the end of its modal run. A caller
 * checks the name, creates its form, lets SetUpSubEditor load the one-page list and then calls
 * RunSubEditor, which returns once the window is closed or hidden. The message hook and the two
 * placement lists are function-local statics shared by the sub-editors.
 */
#include "engine/subeditors/ui/SubEditorFrame.h"

#include "engine/editwin/EditSettings.h"
#include "engine/subeditors/CpTools.h"
#include "engine/subeditors/ViewTools.h"
#include "engine/subeditors/ui/BoundaryEditor.h"
#include "engine/subeditors/ui/BpLineEditor.h"
#include "engine/subeditors/ui/KoutenSetForm.h"
#include "engine/tools/LuTools.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <cstring>

namespace kel {

// Returned by reference so that a caller can replace it. On the offscreen platform the default
// returns at once, because a modal box there would wait for an answer nobody can give.
std::function<void(QWidget*, const QString&)>& MessageHook() {
    static std::function<void(QWidget*, const QString&)> hook = [](QWidget* owner, const QString& text) {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return;
        QMessageBox::warning(owner, owner ? owner->windowTitle() : QString(), text);
    };
    return hook;
}

void ShowSubEditorMessage(QWidget* owner, const std::string& text) {
    if (const auto& hook = MessageHook())
        hook(owner, QString::fromStdString(text));
}

// The length is measured on the ANSI bytes, since those go into the page entry: 259 bytes pass,
// 260 are refused. The file test and the message use the converted name.
std::string CheckHostFile(const AnsiString& fileName) {
    const std::string name = FromAnsi(fileName);
    if (fileName.empty() || fileName.size() > kHostFileNameMax || !win::FileExists(name)) {
        ShowSubEditorMessage(nullptr, name + "は存在しないファイルです");
        return {};
    }
    return name;
}

std::vector<TDovFileList> OneEntryPages(const AnsiString& fileName) {
    // The copy below brings no terminator; the zeroed entry supplies it.
    TDovFileList e{};
    std::memcpy(e.lpFileName, fileName.c_str(), std::min(fileName.size(), kHostFileNameMax));
    return {e};
}

void SetUpSubEditor(TKelAD00Form& form, const AnsiString& fileName, const QString& caption) {
    TEditWindow& w = form.Model();
    w.SetPlotAxisMode(1);
    const std::vector<TDovFileList> pages = OneEntryPages(fileName);
    w.SetDovList(1, pages.data());
    form.SetStyle(TBrelStyle(kSubEditorStyle));
    form.AdjustStyle();
    // Index 0 refers to the single entry set above, so the list has to be given first.
    w.SetZuIdx(0);
    form.setWindowTitle(caption);
}

void RunSubEditor(TKelAD00Form& form, const TWindowCreatedEvent* onCreated, bool autoScale) {
    if (onCreated && onCreated->Code)
        onCreated->Code(onCreated->Data, form.Handle());
    // Turns null when the form is destroyed during an event, so the loop tests it before asking
    // for visibility.
    QPointer<TKelAD00Form> alive(&form);
    QEventLoop loop;
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Blocks input to the host's other windows, while the loop below still delivers their timers
    // and paint events.
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    // The view is fitted once the window has its size.
    if (autoScale)
        form.Model().AutoScale();
    else
        form.Model().AutoZoom();
    form.DovPlot();
    // The loop ends when the window has closed (and freed itself) or is hidden.
    while (alive && alive->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

void SelectSubEditorTool(TKelAD00Form& form, int32_t toolId) {
    form.Model().ToolMgr().SetToolFlg(toolId);
    form.ShowGuideMes(0);
    form.PaintBox->update();
}

QToolButton* AddSubEditorToolButton(TKelAD00Form& form, const char* name, const QString& caption,
                                    int32_t toolId) {
    auto* b = new QToolButton(form.tbShortCutBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(caption);
    b->setCheckable(true);
    b->setProperty("Tag", toolId);
    form.tbShortCutBar->addWidget(b);
    QObject::connect(b, &QToolButton::clicked, &form, [&form, b, toolId] {
        SelectSubEditorTool(form, toolId);
        // A checkable button toggles itself before clicked is emitted, so a click on the running
        // tool's button would leave it unchecked. The state is therefore taken from the manager:
        // checked exactly when it reports this tool.
        b->setChecked(form.Model().ToolMgr().ToolFlg() == toolId);
    });
    return b;
}

void AdjustSubEditorStyle(TKelAD00Form& form) {
    if (form.sbnSnap)
        form.sbnSnap->setVisible(true);
}

// The list holds its entries by pointer, so a reference got from Entry stays valid while others
// are added, until that entry is deleted or the list cleared.
TSubFormPlaceList<TSubFormInfo>& SubFormInfoList() {
    static TSubFormPlaceList<TSubFormInfo> list;
    return list;
}

TSubFormPlaceList<TBpSubFormInfo>& BpSubFormInfoList() {
    static TSubFormPlaceList<TBpSubFormInfo> list;
    return list;
}

void RegisterSubEditorTools() {
    EnsureLibraryStarted();
    RegisterViewTools();
    RegisterHeightTools();
    RegisterCpTools();
    RegisterBoundaryTool();
    RegisterBpLineTool();
    InstallKoutenSetForm();
}

} // namespace kel
