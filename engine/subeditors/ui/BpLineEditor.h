#pragma once
// The viaduct-line sub-editor: the user designates one straight line over
// the host's drawing, by picking a line figure or a polyline segment, or by
// clicking two points. TDwaRWBP2_00Form selects its line tool (177) when it
// first shows; the tool's panel TDwaRWBP2_01Form shows the line's end points
// and switches between the two ways. A line counts as changed only when an
// end point moved in plan.
#include "engine/drawing/BrelPoint.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/subeditors/ui/SubEditorFrame.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QTableWidget;
class QToolButton;

namespace kel {

inline constexpr int32_t kToolEditBp2 = 177;

enum TBpLineType : uint8_t { bltNone = 0, bltAraLine = 1, bltPolyLine = 2, bltLine = 3, bltPoint = 4 };

#pragma pack(push, 1)
struct TBpLineData {
    uint8_t LType;
    int32_t AraNo;
    int32_t Index;
    TLine Line;

    // Both end points equal in plan (Z, kind and indexes not compared).
    static bool Same(const TBpLineData& A, const TBpLineData& B) noexcept;
};
#pragma pack(pop)
static_assert(sizeof(TBpLineData) == 57);

class TDwaRWBP2_00Form : public TKelAD00Form {
public:
    explicit TDwaRWBP2_00Form(QWidget* parent = nullptr);
    ~TDwaRWBP2_00Form() override;

    void SetBpLineData(const TBpLineData& d) noexcept { FBpLineData = d; }
    const TBpLineData& BpLineData() const noexcept { return FBpLineData; }
    void SetOriginal(const TBpLineData& d) noexcept { FBkBpLineData = FBpLineData = d; }
    // Whether the user confirmed the change on closing.
    bool Confirmed() const noexcept { return FConfirmed; }
    void AdjustStyle() override;

    QToolButton* sbnSelectLine = nullptr;
    AnsiString FHelp;
    int32_t FHelpContext = 0;

    static TDwaRWBP2_00Form* OfInterface(IBrelInterface* w);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool FFirstTime = true;
    bool FConfirmed = false;
    bool FInPaint = false;
    TBpLineData FBkBpLineData{};
    TBpLineData FBpLineData{};
};

class TDwaRWBP2_01Form : public QWidget {
public:
    TDwaRWBP2_01Form(TDwaRWBP2_00Form* owner, TBrelToolManager* mgr);

    TBpEditMode EditMode() const;
    void SetEditMode(TBpEditMode m);
    void SetBpLineData(const TBpLineData& d);
    void DispPntGrid();
    std::function<void()> OnChangeEditMode;

    QToolButton *sbnMode_Add = nullptr, *sbnMode_Edit = nullptr;
    QTableWidget* mgPoints = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Changed();
    TDwaRWBP2_00Form* FOwner;
    TBrelToolManager* FToolMgr;
    QButtonGroup* FModes = nullptr;
};

class TToolEditBp2 : public TBrelTool {
public:
    using TBrelTool::TBrelTool;
    ~TToolEditBp2() override;

    bool CanCancel() override;
    bool SnapFree() override;
    bool CursorSnaps() override { return true; }
    bool AlwaysDrawShape() override { return true; }
    void* SubForm() override { return FSubForm; }
    void SetCurrent() override;
    void Created() override;
    void InitTool() override;
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    void DrawShape(gdi::TGdiDevice* ACanvas, const THitXYD& Xyd, bool bBackupDraw) override;
    std::string GetGuideMessage(uint32_t Shift) override;
    std::string GetHintMessage() override;
    void GetMouseCursor(THitXYD& HitXyd, int32_t& ACursor, bool& ShowLine) override;

    // The line of the figure at (X, Y): a line figure, or the hit segment of
    // a polyline; false (and an empty line) when none.
    bool HitBpLine(double X, double Y, TBpLineData& Line);
    TDwaRWBP2_01Form* Panel() const noexcept { return FSubForm; }

private:
    TDwaRWBP2_01Form* FSubForm = nullptr;
    TDwaRWBP2_00Form* FForm = nullptr;
    int32_t FEditIndex = 0;
    THitInfo FBkPnt{};
};

void RegisterBpLineTool();

} // namespace kel
