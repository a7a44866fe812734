#include "engine/tools/ui/EditWindowToolServices.h"

#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditServices.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/editwin/ui/PrintDlg.h"
#include "engine/tools/ui/KelAD92Form.h"
#include "engine/tools/ui/LuCmdHistory.h"
#include "engine/tools/ui/LuPap00Form.h"
#include "engine/tools/ui/LuSnapWnd.h"
#include "engine/tools/ui/LuToolForm.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QToolButton>

#include <memory>
#include <utility>

namespace kel {

namespace {

// The command buttons of the history, in the order they are registered.
constexpr std::pair<int16_t, const char*> kCmdButtons[] = {
    {96, "sbnSetGrid"},       {98, "sbnFactShapeH"},    {80, "btnMoveCentP"},
    {81, "btnMoveCentW"},     {82, "btnAngle1"},        {101, "sbnEditText"},
    {102, "sbnMoveText"},     {103, "sbnDelText"},      {104, "sbnAngleText"},
    {111, "sbnFactTextAll"},  {22, "sbnMeasure"},       {112, "sbnHIN"},
    {113, "sbnContourInput"}, {114, "sbnConnect"},      {115, "sbnHCalcMode"},
    {117, "sbnAutoConnect"},  {118, "sbnSelectHead"},   {119, "sbnGetPolyArea"},
    {120, "sbnTinHeight"},    {121, "sbnCalcHeight"},   {128, "sbnOptPoly"},
    {144, "sbnMakePoly"},     {145, "sbnCutPoly"},      {146, "sbnHVLine"},
    {147, "sbnOffset"},       {148, "sbnCrossPntIns"},  {208, "sbnOffsetCopyTin"},
    {209, "sbnMakeTin"},      {210, "sbnDelTin"},       {211, "sbnMakeContour"},
    {212, "sbnDelContour"},   {48, "sbnDelete"},        {105, "sbnInputText"},
    {213, "sbnMakeCircle"},   {214, "sbnClipExisting"}, {215, "sbnMakeClipExisting"},
    {216, "sbnMakeArc"},      {217, "sbnExtendShape"},  {218, "sbnTrimShape"},
    {219, "sbnRemoveDup"},
};

TKelAD00Form* FormOfWindow(IBrelInterface* window) {
    if (!window)
        return nullptr;
    for (TKelAD00Form* f : TKelAD00Form::LiveForms())
        if (static_cast<IBrelInterface*>(&f->Model()) == window)
            return f;
    return nullptr;
}

TLuSnapWndForm* SnapWindow(void* w) {
    return static_cast<TLuSnapWndForm*>(w);
}

void* CreateSnapWindow(void* ownerForm, IBrelInterface*) {
    auto* form = dynamic_cast<TKelAD00Form*>(ToolOwnerWidget(ownerForm));
    if (!form)
        return nullptr;
    if (TLuSnapWndForm* old = SnapWindowOf(*form))
        return old;
    auto* w = new TLuSnapWndForm(form);
    w->InitForm(&form->Model().ToolMgr(), form->Interface());
    QPointer<TKelAD00Form> f(form);
    w->OnChanged = [f, w](QObject*) {
        if (!f)
            return;
        f->Model().SetSnapData(w->SnapData());
        f->SnapWndChanged();
    };
    return w;
}

void ShowSnapWindow(void* w) {
    TLuSnapWndForm* s = SnapWindow(w);
    if (!s)
        return;
    if (s->isVisible()) {
        s->raise();
        s->activateWindow();
        return;
    }
    s->ReadWindowPos();
    s->show();
}

bool ShowPaperDialog(void* ownerForm, TDiskSetPaper& paper) {
    std::unique_ptr<QPrinter> printer = PrinterHook() ? PrinterHook()() : nullptr;
    TLuPap00Form f(ToolOwnerWidget(ownerForm), printer.get());
    f.SetPaperRec(&paper);
    if (f.exec() != QDialog::Accepted)
        return false;
    paper = *f.PaperRec();
    return true;
}

} // namespace

namespace {
// The forms carry no meta-object of their own: children are told apart by
// their C++ type.
template <class T> T* DirectChildOf(QObject& parent) {
    for (QObject* c : parent.children())
        if (auto* t = dynamic_cast<T*>(c))
            return t;
    return nullptr;
}
} // namespace

TLuSnapWndForm* SnapWindowOf(TKelAD00Form& form) {
    return DirectChildOf<TLuSnapWndForm>(form);
}

TLuCmdHistory& CmdHistoryOf(TKelAD00Form& form) {
    if (auto* h = DirectChildOf<TLuCmdHistory>(form))
        return *h;
    auto* h = new TLuCmdHistory(form.Menu("itmHistory"), form.Item("itmRepetition"), &form);
    for (const auto& [cmd, name] : kCmdButtons)
        if (QToolButton* b = form.Button(name))
            h->RegCmdButton(cmd, b);
    return *h;
}

void InstallEditWindowToolServices() {
    InstallRasterMasterServices();
    TEditWindowServices& sv = EditWindowServices();
    if (!sv.CreateSnapWindow)
        sv.CreateSnapWindow = CreateSnapWindow;
    if (!sv.ShowSnapWindow)
        sv.ShowSnapWindow = ShowSnapWindow;
    if (!sv.SetSnapWindowData)
        sv.SetSnapWindowData = [](void* w, const TSnapRec& snap) {
            if (TLuSnapWndForm* s = SnapWindow(w))
                s->SetSnapData(snap);
        };
    if (!sv.SetSnapWindowHelp)
        sv.SetSnapWindowHelp = [](void* w, const std::string& file, int32_t context) {
            if (TLuSnapWndForm* s = SnapWindow(w)) {
                s->HelpFile = file;
                s->HelpContext = context;
            }
        };
    if (!sv.SnapWindowShortCut)
        sv.SnapWindowShortCut = [](void* w, int32_t key, int32_t modifiers) {
            TLuSnapWndForm* s = SnapWindow(w);
            return s && s->ShortCut(key, Qt::KeyboardModifiers::fromInt(modifiers));
        };
    auto record = [](IBrelInterface* window, int32_t flag) {
        if (TKelAD00Form* f = FormOfWindow(window))
            CmdHistoryOf(*f).SetCmdHistory(flag);
    };
    if (!sv.SetCmdHistory)
        sv.SetCmdHistory = record;
    if (!EditDialogServices().RecordCommand)
        EditDialogServices().RecordCommand = record;
    if (!sv.RepeatLastCommand)
        sv.RepeatLastCommand = [](IBrelInterface* window) {
            if (TKelAD00Form* f = FormOfWindow(window)) {
                TLuCmdHistory& h = CmdHistoryOf(*f);
                // Disabled until a command was recorded.
                if (QAction* repeat = h.RepetitionMenu(); repeat && repeat->isEnabled())
                    h.ExeCmdHistory(repeat);
            }
        };
    if (!sv.ShowPaperDialog)
        sv.ShowPaperDialog = ShowPaperDialog;
    if (!EditDialogServices().EditOneLineText)
        EditDialogServices().EditOneLineText = [](void* owner, TOneLineTextArgs& args) {
            return EditOneLineText(ToolOwnerWidget(owner), args);
        };
}

} // namespace kel
