#pragma once
// The ground height check tool (id 146): while it is active its window is
// shown beside the edit window, and clicks in the drawing add, move or
// delete the points of the cut lines by the window's mouse mode. The cut
// lines are those of the window's mesh file; every change is one undo item
// of the cut lines, rebuilds the plan drawing of the lines and marks the
// drawing modified.
#include <functional>
#include <memory>

#include "engine/editwin/DwaTool.h"
#include "engine/tools/HeightViewEditor.h"
#include "engine/tools/LuToolForms.h"
#include "engine/tools/LuTools.h"

namespace kel {

// kToolHPrev (146) is named with the other tool ids (LuTools.h).
inline constexpr const char* kHViewCaption = "地盤高確認機能";

// The window the tool drives: its page (0 the cut-line input), the reload
// of its grids, its popup menu.
class IHViewForm : public ILuToolForm {
public:
    virtual int32_t TabIndex() = 0;
    virtual void ReadLuLines() = 0;
    virtual void PopupTool(int32_t x, int32_t y) = 0;
    // The tool manager that keeps the window's size for the edit window's
    // life: the stored size is restored at once, later sizes are stored.
    virtual void SetToolManager(TBrelToolManager*) {}
};

struct THeightCheckFormServices {
    std::function<std::unique_ptr<IHViewForm>(void* owner, TLuHViewEditor& editor, IBrelInterface* mIF)>
        MakeForm;
};
THeightCheckFormServices& HeightCheckFormServices() noexcept;

class TToolHPrev : public TBrelTool {
public:
    TToolHPrev(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolHPrev() override;
    void Created() override;
    void InitTool() override;
    bool CanCancel() override;
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    bool ShowToolPopup(int32_t X, int32_t Y) override;
    void UpdateSubForm() override;
    bool CursorSnaps() override { return true; }
    // The line being edited and the point markers under the cursor (page 0
    // only, never into the backup image).
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    void* SubForm() override { return FForm ? FForm->Widget() : nullptr; }
    std::string GetGuideMessage(uint32_t) override { return kHViewCaption; }

    TLuHViewEditor* Editor() { return FEditor.get(); }
    void SetForm(std::unique_ptr<IHViewForm> form) { FForm = std::move(form); }
    // The undo item, the plan drawing and the modified mark of a change.
    void Committed(const TLuLineList& before);

private:
    std::unique_ptr<TLuHViewEditor> FEditor;
    std::unique_ptr<IHViewForm> FForm;
};

// Registers tool 146 once.
void RegisterHeightCheckTool();

} // namespace kel
