#pragma once
// The lambda-network editor window (TLAMNET00FORM): an edit window over a
// background drawing with the host's network drawing as its overlay, the
// seven network tool buttons on the short-cut bar, and the host's events
// told of its opening, showing and closing. It implements the editor's
// interface for the host (reload of the overlay, start of the route pick).
//
// OpenLambdaNetworkEditor runs one modal opening: the checks (a missing
// file is shown, not raised), the empty temporary background when none is
// named (removed again on every path), the window, its modal run, and the
// host's closing notice. The window frees itself once closed.
#include "engine/editwin/ui/EditForm.h"
#include "engine/subeditors/LambdaNetwork.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QToolButton;

namespace kel {

class TLAMNET00FORM final : public TKelAD00Form, public ILambdaInterface {
public:
    TLAMNET00FORM(ILambdaNetworkEvent* netEvent, const std::string& dovFile, const TDiskSetPaper& paper);
    ~TLAMNET00FORM() override;

    // ---- ILambdaInterface (the window's life decides; references do not count)
    int32_t QueryInterface(const TKelGuid& iid, void** out) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void ReloadNetwork() override;
    void StartCourseSelection() override;
    IBrelInterface* GetEditInterface() override { return &Model(); }

    QToolButton* sbnAddSpot = nullptr;
    QToolButton* sbnDelSpot = nullptr;
    QToolButton* sbnMoveSpot = nullptr;
    QToolButton* sbnSelectCourse = nullptr;
    QToolButton* sbnConnectLink = nullptr;
    QToolButton* sbnDisconnectLink = nullptr;
    QToolButton* sbnSpotInfo = nullptr;

    // The tool buttons' handler: tags 200 to 206 select tools 192 to 198.
    void sbnLamToolClick(int32_t tag);
    // Mode 1 edit (the route button hidden), 0 route selection (all hidden).
    void SetMode(int32_t mode);
    // The page's view moved onto the host's paper, after it was loaded.
    void PageLoaded();
    // The help menu: "目次(&C)" opens the host's help (kind 0); "ヘルプの表示(&O)"
    // the running spot or link tool's own help (tools 192 to 196), else the
    // window's help at the running tool's context. False when nothing opened.
    bool Contents1Click();
    bool itmHelpClick();
    // The help items and the help key take the help above.
    void HelpClick() override { itmHelpClick(); }
    void ContentsClick() override { Contents1Click(); }
    // The overlay drawing as last loaded (null when it could not be read).
    TPlotCtl* NetworkDrawing() const noexcept { return FNet; }
    const std::string& DovFile() const noexcept { return FDovFile; }

    // The fixed colour the window draws in (the host's colour number).
    void SetPalColor(uint32_t rgb) noexcept { palColor = rgb; }
    uint32_t PalColor() const noexcept { return palColor; }

protected:
    void showEvent(QShowEvent* e) override;
    // Every plot draws in colour mode 17 with the fixed colour.
    void UpdatePlotColorMode(int32_t& mode, uint32_t& colour) override;

private:
    bool HitOverlay(double dX, double dY, THitTestEx& req);
    void SyncButtons();

    TLambdaEventRef FNetEvent;
    std::string FDovFile;
    TDiskSetPaper FPaperSize;
    TPlotCtl* FNet = nullptr;
    bool FShownOnce = false;
    uint32_t palColor = 0;
    std::map<QToolButton*, QAction*> FActions;
};

// The lambda-network editor's part of the library's start: the settings
// start, then the view, lambda, text, figure-move, measure and grid tools
// with their windows (once; later calls do nothing). The editor runs it
// when it opens, for programs that link the modules one by one; the edit
// windows' start (StartEditLibrary) runs it after the sub-editors' tools.
void RegisterLambdaEditorTools();

// One opening of the editor (mode 1 edit, 0 route selection); answers
// false when nothing was opened (the reason shown to the user).
bool OpenLambdaNetworkEditor(int32_t mode, const char* backFile, const char* dovFile,
                             const TDiskSetPaper* paper, int32_t colorNo, ILambdaNetworkEvent* netEvent);

// Every message box of the opening goes through this hook (the default a
// warning box); tests record them.
std::function<void(const std::string&)>& LambdaMessageHook();
// Called with the window once it is shown modally (tests drive it from
// here and close it).
std::function<void(TLAMNET00FORM*)>& LambdaShownHook();

} // namespace kel

extern "C" {
KEL_EXPORT void brelEditLambdaNetwork(const char* lpBackFile, const char* lpDovFile,
                                      const kel::TDiskSetPaper* lpPaper, std::int32_t ColorNo,
                                      kel::ILambdaNetworkEvent* NetEvent);
KEL_EXPORT void brelLambdaSelectRoute(const char* lpBackFile, const char* lpDovFile,
                                      const kel::TDiskSetPaper* lpPaper, std::int32_t ColorNo,
                                      kel::ILambdaNetworkEvent* NetEvent);
}
