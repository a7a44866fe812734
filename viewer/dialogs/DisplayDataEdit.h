#pragma once
// What the display data dialog edits, without its controls: working copies
// of the scene's routes (as selection-list entries), the user's and the
// scene's masters, the texture images, the placed drawings and the plan
// data's slope settings; the route list commands; the master references of
// the colour and layer choices; and Apply, which checks everything first
// and then writes the copies back into the scene, asking the window for
// exactly the rebuilds the changes need.
#include "viewer/roadmodel/RDRouteInfoList.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/RDTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TTeskAPE;
class TRDPFormList;
class IPlanLinkSource;
struct TDataFileCtl;
namespace pln {
class IPlanInterfaceBase;
}

// What Apply asks of the road viewer window.
class IDisplayDataWindow {
public:
    virtual ~IDisplayDataWindow() = default;
    // Whether the window grants the interchange option (noses).
    virtual bool HasInterchangeOption() const = 0;
    // Rebuilds the models of the routes at these scene positions and the
    // display lists; all routes when AllRoutes (other images, drawings or
    // plan data, or a new first route, which sets the scene's origin).
    virtual void RecreateRoutes(const std::vector<int>& Routes, bool AllRoutes) = 0;
    // The window's route lists follow the scene's (drive index, dialogs).
    virtual void DoUpdateRouteList() = 0;
    // Puts the viewpoint on the scene route at Index.
    virtual void InitViewPoint(int Index) = 0;
    // The window's current viewpoint, and setting it (with a repaint).
    virtual TViewPoint GetVP() const = 0;
    virtual void SetVP(const TViewPoint& VP) = 0;
    virtual void GLRepaint() = 0;
};

class TDisplayDataEdit {
public:
    // The working copies of the document's routes, masters, images,
    // drawings and plan data; UserMasterFile empty: the default master file.
    TDisplayDataEdit(TTeskAPE& Doc, IRDRouteInfoLoader* Loader, std::string UserMasterFile = std::string());
    ~TDisplayDataEdit();
    TDisplayDataEdit(const TDisplayDataEdit&) = delete;
    TDisplayDataEdit& operator=(const TDisplayDataEdit&) = delete;

    TRDRouteInfoList& Entries() noexcept { return FEntries; }
    TRDMST& UserMst() noexcept { return FGBLMst; }
    TRDMST& SceneMst() noexcept { return FLCLMst; }
    TRDIMGList& Images() noexcept { return FRDIMG; }
    // The plan data's slope display, colour and layer (plan-3D operation).
    struct TPlanSlope {
        bool PlotNori = true;
        std::int32_t ColorIdx = 0;
        std::int32_t LayerIdx = 0;
    };
    TPlanSlope& PlanSlope() noexcept { return FPlanSlope; }
    // The data files of the placed drawings, in list order.
    std::vector<TDataFileCtl*>& Drawings() noexcept { return FDrawings; }

    // ---- platforms (railway scenes): a copy of the scene's list
    TRDPFormList& PForms() noexcept { return *FPForms; }
    // Appends the platform of the data file; -1 with the warning "登録済みの
    // プラットホームデータです" when it is listed, or "プラットホームデータの
    // 読み込みに失敗しました" when it cannot be read or fails its check.
    int AddPForm(TDataFileCtl* Ctl, std::string& Warning);
    // The position to select after deleting (-1 for an empty list).
    int DeletePForm(int Pos);
    bool MovePFormUp(int Pos);
    bool MovePFormDown(int Pos);

    // ---- the route list: positions count the listed entries only (the
    // intersection routes of plan data are not listed)
    int ListCount() const;
    // The entry at list position Pos (nil outside the list).
    TRDRouteInfo* GetRoute(int Pos) const;
    int EntryIndexOf(int Pos) const;
    // Adds the route of the data file and, after it, the routes its noses
    // refer to (recursively). Warnings collect the messages to show; the
    // answer is the new route's list position, -1 when nothing was added.
    int AddRoute(TDataFileCtl* Ctl, std::vector<std::string>& Warnings);
    // Deletes the route at Pos; the answer is the position to select then
    // (-1 for an empty list).
    int DeleteRoute(int Pos);
    // Exchanges the route with its neighbour; false at the ends.
    bool MoveUp(int Pos);
    bool MoveDown(int Pos);

    // ---- plan data ("参照(&R)")
    struct TPlanChoiceHost {
        // The project's data-file record of a file; nil skips that route.
        std::function<TDataFileCtl*(const std::string& FileName)> DataFileCtl;
        // Rebuilds the scene's plan-linked drawings and outline (at once,
        // not only at Apply); not in the railway host.
        std::function<void()> UpdateLinks;
        // The plan library's excluded station ranges; nil: none.
        IPlanLinkSource* Links = nullptr;
        bool RailwayHost = false;
    };
    enum class TPlanChoice { Same, NoInterface, Chosen };
    // Takes the plan file: the entries follow the plan's shown routes (the
    // others deleted, new ones added with the plan's name, block indexes
    // clamped to the route's data), the excluded ranges and intersection
    // routes from the plan. The file already chosen gives Same and the
    // warning "選択中の線形検討データです"; without an interface only the
    // file name is taken.
    TPlanChoice ChoosePlan(const std::string& PlanFile, pln::IPlanInterfaceBase* Inf,
                           const TPlanChoiceHost& Host, std::string& Warning);

    // ---- master references: colour (256) and layer (1280) entries
    // The user-master index of scene-master entry Index, negative when the
    // user master has no identical entry.
    std::int32_t GblIndexOf(std::int32_t ID, std::int32_t Index) const;
    // The scene-master index of user-master entry Index.
    std::int32_t LclIndexOf(std::int32_t ID, std::int32_t Index) const;
    // Copies scene-master entry Index into the user master; its new index.
    std::int32_t AddMstItem(std::int32_t ID, std::int32_t Index);
    // A master combo for scene-master entry Index: the user master's names,
    // the item to select and the state (0 a user-master entry; 1 only in the
    // scene, a user entry of that name exists; 2 no user entry of that name),
    // the scene entry's name appended last when the state is not 0.
    struct TMstChoice {
        std::vector<std::string> Items;
        int ItemIndex = -1;
        int Tag = 0;
    };
    TMstChoice MasterChoice(std::int32_t ID, std::int32_t Index) const;

    // ---- writing back
    struct TApplyResult {
        std::vector<int> ChangedRoutes; // scene positions refilled or new
        bool RoutesChanged = false;     // inserted, refilled or deleted
        bool PlanChanged = false;
        bool TexturesChanged = false;
        bool DrawingsChanged = false;
        bool PFormsChanged = false; // the scene took the dialog's platforms
        bool NewPForm = false;      // among them one the scene did not have
        bool MasterSaved = false;
        bool Rebuilt = false;    // false: only repainted
        int NewRoute = -1;       // the last route inserted
        bool EyeOnPForm = false; // the eye moved to the platforms' origin
    };
    // Checks every working copy, then writes them into the document. An
    // invalid copy raises EKelError before anything is written. After a
    // rebuild the viewpoint goes onto a new route; failing that, with a new
    // platform, the eye goes to the origin the scene's platforms suggest
    // (its angles kept).
    TApplyResult Apply(IDisplayDataWindow& Window);

    // The message the dialog shows for an error during Apply.
    static std::string ApplyErrorMessage(const std::string& Reason);

private:
    void Validate() const;
    int SceneIndexOf(const TRDRouteInfo& Entry, int From) const;

    TTeskAPE& FDoc;
    std::string FMasterFile;
    TRDRouteInfoList FEntries;
    TRDMST FGBLMst;
    TRDMST FLCLMst;
    TRDIMGList FRDIMG;
    TPlanSlope FPlanSlope;
    std::vector<TDataFileCtl*> FDrawings;
    std::unique_ptr<TRDPFormList> FPForms;
};

} // namespace kel
