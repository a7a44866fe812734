#pragma once
// Cross-point insertion: every selected line, polyline and polygon gets a
// vertex wherever it crosses another figure of the drawing's ordinary
// layers (0..4086), at the crossed figure's height; lines become
// polylines, polygons stay closed. Crossings that coincide with a vertex or
// with each other (equal to 6 decimals in plan) are merged by the table of
// MergeCoincidentPoint, the larger height winning between crossings. The
// replaced figures form one undo step.
#include "engine/drawing/BrelInterface.h"
#include "engine/editwin/DwaTool.h"
#include "engine/tools/LuToolForms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

inline constexpr int32_t kToolInsertCrossPoint = 148;

struct TXYItem {
    TPointX RoundPnt{0, 0, 0};
    TPointX OrgPnt{0, 0, 0};
    bool BasePnt = false;
};

class TYRecDoubleBuffer {
public:
    TXYItem& CurData() noexcept { return FItems[FCur]; }
    TXYItem& PreData() noexcept { return FItems[1 - FCur]; }
    void Swap() noexcept { FCur = 1 - FCur; }

private:
    TXYItem FItems[2];
    int FCur = 0;
};

// A crossing found on a source: the point and the segment i (between
// vertices i and i + 1).
struct TCrossOnSource {
    TPointX Pnt{0, 0, 0};
    int32_t Segment = 0;
};

// The source's vertices with its crossings (ordered along it) inserted and
// coincident points merged; buf carries over from source to source.
std::vector<TPointX> InsertCrossings(const std::vector<TPointX>& vertices,
                                     const std::vector<TCrossOnSource>& crossings, TYRecDoubleBuffer& buf);

// The window "交点挿入": the three options and "実行" (OnApply); they
// persist from run to run of the program.
class IKoutenSetForm : public ILuToolForm {
public:
    virtual bool SkipZero() = 0;
    virtual bool CalcHei() = 0;
    virtual double ExtLen() = 0;
    std::function<void()> OnApply;
};
// The window's factory (owner: the edit window's form), filled by the Qt
// target; without it the tool runs on its own settings.
std::function<std::unique_ptr<IKoutenSetForm>(void* owner, TBrelToolManager* mgr)>& KoutenSetFormFactory();

class TToolInsertCrossPoint : public TBrelTool {
public:
    TToolInsertCrossPoint(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    void Created() override;
    void InitTool() override;
    void Execute() override { InsertCrossPnt(); }
    bool IsRedraw() override { return true; }
    bool IsShapeSelect() override { return true; }
    bool IsUpdateDRect() override { return true; }
    int32_t ContextID() override { return 22180; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "交点挿入"; }
    std::string GetHintMessage() override { return "実行ボタンで選択図形に交点挿入"; }

    // The run of "実行"; the new figures (none when it stopped).
    std::vector<THeader*> InsertCrossPnt();

    // The window's settings.
    bool SkipZero = true;
    bool CalcHei = true;
    double ExtLen = 0;
    // Messages (text, warning or information kind); tests replace it.
    std::function<void(const std::string&, bool warning)> Message;
    IKoutenSetForm* View() const noexcept { return FView.get(); }
    void* SubForm() override { return FView ? FView->Widget() : nullptr; }

private:
    std::unique_ptr<IKoutenSetForm> FView;
};

void RegisterInsertCrossPointTool();

} // namespace kel
