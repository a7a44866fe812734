#pragma once
// The boundary-line sub-editor: TDwaRV00FORM edits copies of the host's
// boundary polyline lists over the host's drawing, draws every polyline over
// the drawing in its list's colour, offers the boundary tool (162) and
// writes the copies back into the host's lists only when the user answers
// Yes on closing. The tool's panel TDwaRV01FORM shows one tab per list, the
// polylines of the current list and the points of the selected polyline,
// and switches the mouse mode (add, move or delete points).
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/subeditors/RvPolyline.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTableWidget;
class QToolButton;

namespace kel {

inline constexpr int32_t kToolEditBoundary = 162;

struct TColorRec {
    int32_t ActiveColor_CAD = 0;
    uint32_t ActiveColor = 0;
    int32_t InactiveColor_CAD = 0;
    uint32_t InactiveColor = 0;
};

// The identity of polyline i of list t in the overlay: bit 27, the list's
// low 8 bits from bit 16, the polyline's low 16 bits.
constexpr int32_t BoundaryBlockNo(int32_t t, int32_t i) noexcept {
    return 134217728 + (t & 0xFF) * 65536 + (i & 0xFFFF);
}
// The shade of an inactive boundary: red kept, green and blue halved and
// rounded half up (colour as 0x00BBGGRR).
uint32_t BoundaryShade(uint32_t color) noexcept;
// A block of the overlay with bit 27 set is a boundary's.
inline constexpr bool IsBoundaryBlock(int32_t no) noexcept {
    return (uint32_t(no) & 0x8000000u) != 0;
}

using TPolyListRef = TKelRef<IRvPolylineList>;

class TDwaRV00FORM : public TKelAD00Form {
public:
    explicit TDwaRV00FORM(QWidget* parent = nullptr);
    ~TDwaRV00FORM() override;

    // Working copies of the host's lists (their modified flags cleared).
    void SetEditPolyList(const std::vector<IRvPolylineList*>& lists);
    std::vector<TPolyListRef>& GetInterfaceList() noexcept { return FInterfaceList; }
    IRvPolylineList* GetPolyList(int32_t nIdx) const { return FInterfaceList.at(size_t(nIdx)).get(); }
    int32_t PolyListCount() const noexcept { return int32_t(FInterfaceList.size()); }
    bool GetPolyModified() const;
    const TColorRec& RvColorTable(int32_t i) const noexcept {
        return FRvColorTable[size_t(((i % 5) + 5) % 5)];
    }
    void AdjustStyle() override;

    QToolButton* sbnEditBoundary = nullptr;
    AnsiString FHelp;
    int32_t FHelpContext = 0;

    // The sub-editor that shows this window's model, or null.
    static TDwaRV00FORM* OfInterface(IBrelInterface* w);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

public:
    // The overlay drawing of the working copies (rebuilt when they
    // changed): one block per polyline, line style 10 "Boundary", written
    // through the drawing canvas into a temporary file and read back.
    void MakeHViewDov(bool redraw);
    TPlotCtl* OverlayDrawing() const noexcept { return FOverlay; }
    // The colour numbers of the overlay's blocks: active, or inactive for
    // a polyline the current boundary tool has not selected.
    void UpdateColorMode();

private:
    uint64_t ListsKey() const;
    uint64_t ColourKey() const;
    int32_t ColourNoOf(int32_t t, int32_t i);

    std::vector<TPolyListRef> FInterfaceList;
    std::vector<TPolyListRef> FOrgInterfaceList;
    TColorRec FRvColorTable[5];
    bool FInPaint = false;
    TPlotCtl* FOverlay = nullptr;
    uint64_t FOverlayKey = 0, FPlottedColours = 0;
};

enum TRvEditMode : int32_t { emNone = 0, emAdd = 1, emEdit = 2, emDelete = 3 };

// The boundary tool's panel (a tool window owned by the sub-editor).
class TDwaRV01FORM : public QWidget {
public:
    TDwaRV01FORM(TDwaRV00FORM* owner, TBrelToolManager* mgr);

    void SetInterfaceList(std::vector<TPolyListRef>* lists);
    int32_t TabIndex() const;
    void SetTabIndex(int32_t i);
    IRvPolylineList* CurPolyList() const;
    int32_t PolyIndex() const;
    void SetPolyIndex(int32_t i);
    IRvPolyline* CurPoly() const;
    TRvEditMode EditMode() const;
    void SetEditMode(TRvEditMode m);
    void DispPolylineList();
    void DispPntGrid();
    void WorkRedraw();
    void ToolCancel();
    TColorRec GetRvColorTable(int32_t nIdx) const { return FOwner->RvColorTable(nIdx); }
    std::function<void()> OnChangeEditMode;

    QTabBar* TabCtl = nullptr;
    QListWidget* lstPolylineList = nullptr;
    QTableWidget* mgPoints = nullptr;
    QSpinBox* edtPointCount = nullptr;
    QPushButton *btnAddLine = nullptr, *btnAddDel = nullptr, *btnAddPnt = nullptr, *btnInsPnt = nullptr,
                *btnDelPnt = nullptr, *btnMoveUp = nullptr, *btnMoveDown = nullptr;
    QToolButton *sbnMode_None = nullptr, *sbnMode_Add = nullptr, *sbnMode_Edit = nullptr,
                *sbnMode_Delete = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Changed();
    void CommitCell(int32_t row, int32_t col);
    void AddPntClick();
    void InsPntClick();
    void PointCountChanged(int value);

    TDwaRV00FORM* FOwner;
    TBrelToolManager* FToolMgr;
    std::vector<TPolyListRef>* FInterfaceList = nullptr;
    QButtonGroup* FModes = nullptr;
    bool FFilling = false;
};

class TToolEditBoundary : public TBrelTool {
public:
    TToolEditBoundary(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolEditBoundary() override;

    bool CanCancel() override;
    void* SubForm() override { return FSubForm; }
    void SetCurrent() override;
    void Created() override;
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    void DrawShape(gdi::TGdiDevice* ACanvas, const THitXYD& Xyd, bool bBackupDraw) override;
    std::string GetGuideMessage(uint32_t Shift) override;
    std::string GetHintMessage() override;
    void GetMouseCursor(THitXYD& HitXyd, int32_t& ACursor, bool& ShowLine) override;

    bool IsSelectPoly(int32_t TabIdx, int32_t nIdx) const;
    bool HitPolylineList(double dX, double dY, int32_t& PolyIdx, int32_t& PntIdx);
    TDwaRV01FORM* Panel() const noexcept { return FSubForm; }

private:
    void Marker(gdi::TGdiDevice* c, const THitXYD& xyd, const TPointX& p, bool first);

    TDwaRV01FORM* FSubForm = nullptr;
    TDwaRV00FORM* FForm = nullptr;
    int32_t FEditIndex = 0;
    int32_t FPolyIdx = -1, FPntIdx = -1;
};

void RegisterBoundaryTool();

} // namespace kel
