#pragma once
// The scene document's existing-ground objects over TRDGenkyoList, and the
// display data dialog's edit of them. InstallSceneGenkyo makes every scene
// created afterwards own one.
#include "viewer/autocad/RDGenkyoList.h"
#include "viewer/dialogs/GenkyoListEdit.h"
#include "viewer/scene/SceneGenkyo.h"

namespace kel {

class TSceneGenkyo final : public ISceneGenkyo, public IGenkyoListEditSource {
public:
    TSceneGenkyo(TGLPanelBase* GLPanel, const TPointX* OrgPoint) : FList(OrgPoint, GLPanel) {}
    TRDGenkyoList& List() { return FList; }

    int Count() const override { return FList.Count(); }
    void InitGenList() override { FList.InitGenList(); }
    std::function<void()> ReadGenInfo(TStream& Stream) override;
    void SaveGenInfo(TStream& Stream) const override { FList.SaveToStream_GenInfo(Stream); }
    void OffsetModelAll(std::int8_t Sign) override { FList.OffsetModelAll(Sign); }
    void RecreateObj(bool bMakeModel, TDrawType DrawType) override {
        FList.RecreateObj(bMakeModel, DrawType);
    }
    std::vector<std::int32_t> GLLists() const override;
    std::vector<std::int32_t> TakeGLLists() override;
    void PutGLLists(const std::vector<std::int32_t>& Lists) override;
    std::vector<std::string> CheckedNames() const override {
        std::vector<std::string> names;
        for (int i = 0; i < FList.Count(); ++i)
            if (FList.GetItems(i).Checked())
                names.push_back(FList.GetItems(i).Name());
        return names;
    }
    std::unique_ptr<IGenkyoListEdit> MakeGenkyoListEdit() override;

private:
    TRDGenkyoList FList;
};

void InstallSceneGenkyo();

} // namespace kel
