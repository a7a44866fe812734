#pragma once
// The edit window's default tool (TDefaultTool): the tool that takes the
// clicks while no other tool runs, as the tool manager's default tool. It
// selects by itself: a click picks the figures under it where the style
// lets the user select (the debug, height-editing and network-editing
// styles), by the window's click selection; a click on nothing, or with
// exactly Shift, starts an area selection there. A right click opens the
// window's menu; in the debug style Ctrl or Shift report what lies under
// the hit box instead.
//
// What only the window has (its mode panel of the area selection, its
// menu, its status bar, the press in its paper panel's pixels) the tool
// asks of its host (IDefaultToolHost), which the window implements.
#include "engine/editwin/DwaTool.h"

#include <cstdint>
#include <string>

namespace kel {

class TEditWindow;

class IDefaultToolHost {
public:
    // The mouse press under way on the paper panel: its pixel there (the
    // scroll not included) and its keys.
    struct TPress {
        int32_t X = 0, Y = 0;
        uint32_t Shift = 0;
    };
    virtual TPress PaperPress() const = 0;
    // The area tool over the current tool, its first point at the paper
    // pixel (the scroll included), with the window's panel of its mode.
    virtual void StartAreaSelect(int32_t paperX, int32_t paperY) = 0;
    // The window's menu at a point of the screen.
    virtual void OpenWindowMenu(int32_t screenX, int32_t screenY) = 0;
    // A report line in the status bar's panel of the selection.
    virtual void ShowStatusReport(const std::string& text) = 0;
    // The paper panel painted anew.
    virtual void RepaintPaper() = 0;

protected:
    ~IDefaultToolHost() = default;
};

// A click's selection at a paper pixel (the scroll included): the figures
// there picked by the window's click selection; exactly Shift, or a click
// on nothing, starts an area selection there instead. The default tool's
// click, and the window's answer to every tool that asks for figures.
void SelectByClick(TEditWindow& model, IDefaultToolHost& host, uint32_t shift, int32_t paperX,
                   int32_t paperY);

class TDefaultTool : public TBrelTool {
public:
    TDefaultTool(TEditWindow& model, IDefaultToolHost& host);
    // Whether a click selects: the debug, height-editing and
    // network-editing styles.
    bool IsShapeSelect() override;
    // The click, taken here (the window is not asked to select again).
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    bool ShowToolPopup(int32_t X, int32_t Y) override;

private:
    TEditWindow& FModel;
    IDefaultToolHost& FHost;
};

} // namespace kel
