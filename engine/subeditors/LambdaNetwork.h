#pragma once
// The lambda-network editor's side of its host: the host keeps a traffic
// network of spots, inflow roads and links, draws it into a drawing of its
// own (each element a figure whose group number names it) and hears the
// user's picks through ILambdaNetworkEvent; the editor window answers
// through ILambdaInterface. Both are counted interfaces (the host is built
// with the same compiler); TLambdaRef holds one reference.
//
// The window registers itself with LinkLambdaEditor while it lives, so that
// the network tools find the host's events from the edit interface they are
// given. The opening checks and the empty background drawing are here too,
// without widgets.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/KelUnknown.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/AnsiString.h"

#include <cstdint>
#include <string>
#include <utility>

namespace kel {

inline constexpr TKelGuid IID_ILambdaInterface{
    0xC47D688A, 0xDF6A, 0x4567, {0xAE, 0xE4, 0xE6, 0x2D, 0x28, 0x68, 0x53, 0xB4}};
inline constexpr TKelGuid IID_ILambdaNetworkEvent{
    0x599AEE71, 0x0ABA, 0x4BF3, {0xBB, 0xC8, 0x67, 0x44, 0x9B, 0x36, 0x79, 0xF3}};

#pragma pack(push, 1)
// The mark of a spot as the host fills it; zeroed before each call.
struct TLambdaSpotMark {
    double X, Y;       // centre (drawing coordinates)
    double Reserved1;  // not read
    double Radius;     // radius of the mark
    double StartAngle; // radians; start = end = 0 draws a full circle
    double EndAngle;   // radians
    int32_t DrawMode;  // passed to the circle call unchanged
    uint8_t Reserved[12];
};
#pragma pack(pop)
static_assert(sizeof(TLambdaSpotMark) == 64);

// Implemented by the editor window.
class ILambdaInterface : public IKelUnknown {
public:
    virtual void ReloadNetwork() = 0;
    virtual void StartCourseSelection() = 0;
    virtual IBrelInterface* GetEditInterface() = 0;

protected:
    ~ILambdaInterface() = default;
};

// Implemented by the host, in the order of its operation table.
class ILambdaNetworkEvent : public IKelUnknown {
public:
    virtual void GetHelpInfo(IBrelInterface* Edit, int32_t Kind, AnsiString& HelpFile,
                             int32_t& HelpContext) = 0;
    virtual void EditorOpened(ILambdaInterface* Editor) = 0;
    virtual void EditorClosed(ILambdaInterface* Editor) = 0;
    virtual bool CanMoveSpot(int32_t GroupNo) = 0;
    virtual bool IsSpotInfoDenied(int32_t GroupNo) = 0;
    virtual bool IsInflowRoad(int32_t GroupNo) = 0;
    virtual void BeginAddSpot(IBrelInterface* Edit) = 0;
    virtual void EndAddSpot(IBrelInterface* Edit) = 0;
    virtual void AddSpot(IBrelInterface* Edit, double X, double Y) = 0;
    virtual void DeleteSpot(IBrelInterface* Edit, int32_t GroupNo) = 0;
    virtual void MoveSpot(IBrelInterface* Edit, int32_t GroupNo, double X, double Y) = 0;
    virtual void GetSpotMark(IBrelInterface* Edit, int32_t GroupNo, TLambdaSpotMark& Mark) = 0;
    virtual void ConnectLink(IBrelInterface* Edit, int32_t GroupNo1, int32_t GroupNo2) = 0;
    virtual void DisconnectLink(IBrelInterface* Edit, int32_t GroupNo) = 0;
    virtual void BeginSpotInfo(IBrelInterface* Edit) = 0;
    virtual void EndSpotInfo(IBrelInterface* Edit) = 0;
    virtual void EditSpotInfo(IBrelInterface* Edit, int32_t GroupNo) = 0;
    virtual void EditorShown(IBrelInterface* Edit) = 0;
    virtual void EditorDestroying(IBrelInterface* Edit) = 0;
    virtual void GetCourseHint(IBrelInterface* Edit, int32_t Step, AnsiString& Hint) = 0;
    virtual bool SelectCourse(IBrelInterface* Edit, int32_t Step, int32_t GroupNo, bool& Finished) = 0;

protected:
    ~ILambdaNetworkEvent() = default;
};

// One counted reference to an interface: taken on construction, given back
// on destruction.
template <class T> class TLambdaRef {
public:
    TLambdaRef() = default;
    explicit TLambdaRef(T* p) : FPtr(p) {
        if (FPtr)
            FPtr->AddRef();
    }
    TLambdaRef(const TLambdaRef& o) : TLambdaRef(o.FPtr) {}
    TLambdaRef(TLambdaRef&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
    TLambdaRef& operator=(TLambdaRef o) noexcept {
        std::swap(FPtr, o.FPtr);
        return *this;
    }
    ~TLambdaRef() {
        if (FPtr)
            FPtr->Release();
    }
    T* get() const noexcept { return FPtr; }
    T* operator->() const noexcept { return FPtr; }
    explicit operator bool() const noexcept { return FPtr != nullptr; }

private:
    T* FPtr = nullptr;
};

using TLambdaEventRef = TLambdaRef<ILambdaNetworkEvent>;

// The editor of an edit interface while its window lives.
struct TLambdaEditorLink {
    ILambdaNetworkEvent* NetEvent = nullptr;
    ILambdaInterface* Editor = nullptr;
};
void LinkLambdaEditor(IBrelInterface* edit, const TLambdaEditorLink& link);
void UnlinkLambdaEditor(IBrelInterface* edit);
// The host's events of the editor behind edit, with a new reference (empty
// when edit is no lambda editor).
TLambdaEventRef LambdaNetEvent(IBrelInterface* edit);
ILambdaInterface* LambdaEditor(IBrelInterface* edit);

// Tool ids of the network tools.
inline constexpr int32_t kToolAddSpot = 192, kToolDelSpot = 193, kToolMoveSpot = 194, kToolConnectLink = 195,
                         kToolDisconnectLink = 196, kToolSpotInfo = 197, kToolSelectCourse = 198;
// Registers the seven tools (192 to 198, in that order); a second call does
// nothing.
void RegisterLambdaTools();

// The background drawing of an editor opened without one: an empty
// drawing of one A3 view at 1:1000 in a fresh file of the temporary folder
// (prefix "LNT"), removed when the object goes, on every path.
class TLambdaTempBackground {
public:
    TLambdaTempBackground();
    ~TLambdaTempBackground();
    TLambdaTempBackground(const TLambdaTempBackground&) = delete;
    TLambdaTempBackground& operator=(const TLambdaTempBackground&) = delete;
    const std::string& Path() const noexcept { return FPath; }

private:
    std::string FPath;
};

// The opening checks: the message to show when the files do not allow an
// opening, empty when they do. backFile may be empty (then no check).
std::string LambdaOpenError(const char* backFile, const char* dovFile);

// The loaded page's view moved onto the host's paper: the origin moved
// proportionally within the printable areas and cut to whole millimetres,
// the paper replaced.
void LambdaRemapPaper(TSetViewAngle& view, const TDiskSetPaper& paper);

} // namespace kel
