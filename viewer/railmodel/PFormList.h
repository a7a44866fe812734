#pragma once
// The platforms of a road scene: each holds its platform document and two
// 3D models, the platform body and its edge lines, with a display list for
// each. The scene file stores only the models (Int32 count, then per
// platform a block holding a block with the body's scene record and a
// block with the edge model's); a scene read that way can be drawn and
// moved but not rebuilt. The scene settings store one data-file name per
// platform. Models are kept in world coordinates and moved by the scene
// origin (east first) for display.
#include "core/base/ProjectLib.h"
#include "engine/drawing/BrelPoint.h"
#include "viewer/railmodel/JpmData.h"
#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDTypes.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TGLPanelBase;
class TRDPFormList;

// The selection name of every platform in the 3D view.
inline constexpr std::uint32_t kPlatformPickName = 268435456u;

// The platform body: its colour (RGB), the colour number of the platform
// layer and that colour's index in the model's colour table. Attribute 0
// starts white.
class TKel3DModel_Platform : public TKel3DModel {
public:
    TKel3DModel_Platform();
    std::uint32_t ColorRGB = 0;
    std::int32_t ColorNo = 0;
    std::int32_t ColorIndex = 0;
};

// Fill the body and the edge model of a checked document; the scene build
// installs them (the list keeps the models empty without them).
using TPFormModelBuilder = std::function<void(TKel3DModel_Platform&, TJpmData&)>;
using TPFormEdgeBuilder = std::function<void(TKel3DModel&, TJpmData&)>;
struct TPFormBuilders {
    TPFormModelBuilder MakePFormModel;
    TPFormEdgeBuilder MakePFormEdgeModel;
};
TPFormBuilders& PFormBuilders();

// A platform reference: its data-file control (not owned; nullptr when the
// platform came from a scene file or its file is unknown) and its document.
class TPFormDataBase {
public:
    TPFormDataBase();
    virtual ~TPFormDataBase();
    TPFormDataBase(const TPFormDataBase&) = delete;
    TPFormDataBase& operator=(const TPFormDataBase&) = delete;
    virtual void Clear();
    TJpmData& PForm() { return *FPForm; }
    TDataFileCtl* DataFileCtl() const { return FDataFile; }
    // The control's file name and display text; empty without a control.
    std::string FileName() const;
    std::string Text() const;
    // Loads the control's file into the document and checks it (whatever
    // the load gave); true only when both succeed. A damaged file is
    // reported in the document's ERRMes, never raised.
    bool LoadFormDataFileCtl(TDataFileCtl* ADataFileCtl);
    // The settings form: the file name (ANSI string). Reading resolves the
    // name through Resolve (nullptr when none or unknown) and loads the
    // document when a control is found.
    void SaveToStream(TStream& Stm) const;
    void LoadFromStream(TStream& Stm, const TPlatFileResolver& Resolve);

protected:
    TDataFileCtl* FDataFile = nullptr;
    std::unique_ptr<TJpmData> FPForm;
};

class TPFromData : public TPFormDataBase {
public:
    explicit TPFromData(TRDPFormList* AParent = nullptr, TGLPanelBase* APanel = nullptr);
    ~TPFromData() override;
    void Clear() override;
    TKel3DModel_Platform& Model() { return *FModel; }
    TKel3DModel& EdgeModel() { return *FEdgeModel; }
    std::int32_t GLList_PFORM() const { return FGLList_PFORM; }
    std::int32_t GLList_PFORM_EDGE() const { return FGLList_PFORM_EDGE; }
    TGLPanelBase* GLPanel() const { return FGLPanel; }
    TRDPFormList* ParentList() const { return FParentList; }
    // A platform moved to another list (its lists freed first).
    void SetOwner(TRDPFormList* AParent, TGLPanelBase* APanel) {
        if (APanel != FGLPanel)
            FreeGLLists();
        FParentList = AParent;
        FGLPanel = APanel;
    }
    // Frees both display lists and empties both models.
    void ClearModelData();
    // ClearModelData, then both models from the document through the
    // installed builders (colour from the document's first layer).
    void MakeObjectModel();
    // Both models by ASign times the origin (Y, X, Z).
    void OffsetObjectModel(int ASign, const TPointX& AOrigin);
    // Rebuilds both display lists in the panel's context (nothing without
    // a panel).
    void MakeGLObject(TDrawType DrawType);
    void FreeGLLists();
    // Sets the lists aside (an off-screen pass compiles its own) and puts
    // them back.
    std::array<std::int32_t, 2> TakeGLLists();
    void PutGLLists(const std::array<std::int32_t, 2>& Lists);
    // The body for diPForm, the edge lines for diPFormEdge; with omOpenGL
    // every platform is named kPlatformPickName for the selection.
    void DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* AAPT, TDrawType DrawType,
                      TDrawItems DrawItems, double LWFactor);
    void Road3DSaveToStream(TStream& Stm) const;
    void Road3DLoadFromStream(TStream& Stm);

private:
    TRDPFormList* FParentList;
    TGLPanelBase* FGLPanel;
    std::int32_t FGLList_PFORM = 0, FGLList_PFORM_EDGE = 0;
    std::unique_ptr<TKel3DModel_Platform> FModel;
    std::unique_ptr<TKel3DModel> FEdgeModel;
};

class TRDPFormList {
public:
    explicit TRDPFormList(TPointX* lpOrgPoint = nullptr) : FOrgPoint(lpOrgPoint) {}
    TRDPFormList(TGLPanelBase* AGLPanel, TPointX* lpOrgPoint) : FGLPanel(AGLPanel), FOrgPoint(lpOrgPoint) {}
    TRDPFormList(const TRDPFormList&) = delete;
    TRDPFormList& operator=(const TRDPFormList&) = delete;
    int Count() const { return static_cast<int>(FList.size()); }
    TPFromData& GetItems(int Idx) const;
    const std::string& Names(int Idx) const { return FNames.at(static_cast<size_t>(Idx)); }
    const std::vector<std::string>& NameStrings() const { return FNames; }
    TPointX* GloalOrgPoint() const { return FOrgPoint; }
    TGLPanelBase* GLPanel() const { return FGLPanel; }
    int Add();
    // A platform loaded from the control's file and checked; -1, and no
    // platform kept, when that fails.
    int AddDataFileCtl(TDataFileCtl* ADataFileCtl);
    void Delete(int Idx);
    void Exchange(int Idx1, int Idx2);
    // The first platform whose control is that very control; -1 when none.
    int IndexOf(const TDataFileCtl* ADataFileCtl) const;
    void Clear();
    bool IsViewerMode = false;
    void OffsetModelAll(int ASign);
    // The origin the first platform suggests: line A's alignment point and
    // rail level at its start station, each rounded half to even; false,
    // and (0, 0, 0), without platforms or when the first one fails its
    // check.
    bool GetOrgPoint(TPointX& APoint);
    // With bMakeModel the models are rebuilt (not in viewer mode) and moved
    // to the origin; models kept in viewer mode are moved only once, so a
    // second call does not move them further. The display lists are made
    // anew in every case.
    void RecreateObj(bool bMakeModel, bool FRoadMode, TDrawType DrawType);
    // The models of every platform with the items asked (diPForm, diPFormEdge).
    void DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* AAPT, TDrawType DrawType,
                      TDrawItems DrawItems, double LWFactor);
    // The settings form: Int32 count, one file name each. Reading takes the
    // platforms only when the whole list was read; names are the controls'
    // display texts (empty for an unknown file).
    void SaveToStream(TStream& Stm) const;
    void LoadFromStream(TStream& Stm);
    void Road3DSaveToStream(TStream& Stm) const;
    // Fresh platforms taken only when the whole block was read (EReadError
    // otherwise); an empty block reads as no platforms.
    void Road3DLoadFromStream(TStream& Stm);
    // A copy through the settings form.
    void AssignTo(TRDPFormList& Dest) const;
    // Takes the platforms and names of Other (read into a fresh list),
    // whose models lie where the file put them.
    void TakeOver(TRDPFormList& Other);
    // True while the models lie moved to the origin.
    bool ModelsShifted() const noexcept { return FModelsShifted; }
    // Finds the data-file control of a file named in the settings, and is
    // handed to the documents of new platforms for their lines (the
    // project library when empty).
    TPlatFileResolver Resolver;

private:
    TGLPanelBase* FGLPanel = nullptr;
    TPointX* FOrgPoint;
    std::vector<std::unique_ptr<TPFromData>> FList;
    std::vector<std::string> FNames;
    bool FModelsShifted = false;
};

} // namespace kel
