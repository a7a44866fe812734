#include "viewer/autocad/SceneGenkyo.h"

#include "viewer/autocad/RDGenkyoListEdit.h"

namespace kel {

std::function<void()> TSceneGenkyo::ReadGenInfo(TStream& Stream) {
    return [this, recs = TRDGenkyoList::ReadGenInfo(Stream)] { FList.ApplyGenInfo(recs); };
}

std::vector<std::int32_t> TSceneGenkyo::GLLists() const {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < FList.Count(); ++i)
        ids.push_back(FList.GetItems(i).GLList_GENKYO());
    return ids;
}

std::vector<std::int32_t> TSceneGenkyo::TakeGLLists() {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < FList.Count(); ++i)
        ids.push_back(FList.GetItems(i).TakeGLList());
    return ids;
}

void TSceneGenkyo::PutGLLists(const std::vector<std::int32_t>& Lists) {
    for (int i = 0; i < FList.Count(); ++i)
        FList.GetItems(i).PutGLList(size_t(i) < Lists.size() ? Lists[size_t(i)] : 0);
}

std::unique_ptr<IGenkyoListEdit> TSceneGenkyo::MakeGenkyoListEdit() {
    return std::make_unique<TGenkyoListEdit>(FList);
}

void InstallSceneGenkyo() {
    SetSceneGenkyoFactory(
        [](TGLPanelBase* GLPanel, const TPointX* OrgPoint) -> std::unique_ptr<ISceneGenkyo> {
            return std::make_unique<TSceneGenkyo>(GLPanel, OrgPoint);
        });
}

} // namespace kel
