#pragma once
// The sign page: the signs of an area with their posts and boards.
#include "viewer/dialogs/ui/RoutePageBase.h"

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;

namespace kel {

struct TRDSign;
class TSignInfo;
struct TSignInfoRec;

// Signs of the area.
class TTeskRD1EForm : public TTeskRD1ZForm {
public:
    TTeskRD1EForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata, TRDMST* bmstdata,
                  std::uint8_t ARoadMode);
    ~TTeskRD1EForm() override;
    int GetShowIMGForm() override { return FImgMode; }
    void _UpdateMstData() override;
    void _DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) override;
    void _GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) override;
    void DoCommand(TMenuCommand ACommand) override;
    void SetCount(int n);
    void KelGrid1RowChanged(std::int32_t OldRow);
    void KelGrid2ComboSelected(TKelGrid& G, std::int32_t ACol, std::int32_t ARow, std::int32_t Index);
    // Non-negative sizes in the board grid.
    void KelGrid4CheckCell(std::int32_t ACol, std::int32_t ARow);
    void KelGrid4GridButtonClick(std::int32_t ACol, std::int32_t ARow);
    // Delete on a file cell of a board row empties it; true when handled.
    bool KelGrid4KeyDown(int Key);
    // The file of a board side (0 main, 1 auxiliary), empty without a file cell.
    std::string BoardFile(std::int32_t Row, int Side) const;
    QPushButton* TexExBtn = nullptr;
    QPushButton* TexShowBtn = nullptr;
    TKelGrid *KelGrid1 = nullptr, *KelGrid2 = nullptr, *KelGrid3 = nullptr, *KelGrid4 = nullptr;
    QSpinBox* edtSignNum = nullptr;
    QLabel* MesLabelMst = nullptr;

private:
    struct TState;
    const TRDSign* PostEntry() const;
    void ShowList();
    void ShowDetails(std::int32_t n);
    void StoreDetails(std::int32_t n);
    void LayoutBoards(const TRDSign& S, const TSignInfoRec* Rec);
    void SetupPostGrid(int Type);
    // The post grid of an entry filled from a sign.
    void ShowPost(const TRDSign& e, const TSignInfoRec& s, std::int32_t Ref);
    void ShowPostNote();
    void ShowImgNotes();
    // Board sides showing Name get the image state 0.
    void MarkBoardFile(const std::string& Name);
    TSignInfo* FSigns = nullptr;
    std::int32_t FCur = -1;
    double FArea[2] = {0, 0};
    std::vector<std::int32_t> FTexMode;
    bool FInCount = false;
};

} // namespace kel
