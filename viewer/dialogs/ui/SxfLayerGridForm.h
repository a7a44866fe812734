#pragma once
// TSetLayerForm: the SXF settings table editor, built as a form and used as
// a panel that hosts take into their own windows.
#include "viewer/dialogs/SxfLayerGrid.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace kel {

class TKelGrid;

class TSetLayerForm : public QWidget {
public:
    explicit TSetLayerForm(QWidget* Owner);
    ~TSetLayerForm() override;

    void SetDataX(TCSXFSetLAYERS* Table);
    void SetData(TCSXFSetLAYERS* Table, std::int32_t Top, std::int32_t Bottom);
    TCSXFSetLAYERS* GetData() { return FLogic->GetData(); }
    void UpDateData();
    void NewData() { FLogic->NewData(); }
    void UpdateBackupData() { FLogic->UpdateBackupData(); }
    bool Modified() { return FLogic->Modified(); }
    std::int32_t GetCol(TCOlFLG Flag) const { return FLogic->GetCol(Flag); }
    bool DeleteCol(TCOlFLG Flag);
    void DeleteCols(std::uint32_t Bits);
    void UpdatePen(const TSXFLineStyles* Styles, const TSXFLineWidths* Widths) {
        FLogic->UpdatePen(Styles, Widths);
    }
    void SetSymbolMode(bool v) { FLogic->SetSymbolMode(v); }
    void SetUseCustomStyle(bool v);
    void SetColorHelpCtx(int v) { FColorHelpCtx = v; }
    void SetLineWHelpCtx(int v) { FLineWHelpCtx = v; }
    void SetLineSHelpCtx(int v) { FLineSHelpCtx = v; }
    void SetOnNotifyChange(std::function<void()> f) { FLogic->OnNotifyChange = std::move(f); }
    std::int32_t GridNeedHeight() const { return FLogic->GridNeedHeight(); }
    std::int32_t GridNeedWidth() const { return FLogic->GridNeedWidth(); }
    void GridInit() { FLogic->GridInit(); }
    TSxfLayerGrid& Logic() { return *FLogic; }

    // The master buttons.
    void Button1Click();
    void Button2Click();
    // The SXF colour chooser (tests replace it): true with a number chosen.
    static std::function<bool(QWidget* Parent, std::int32_t& Number, int HelpCtx)>& ChooseSxfColor();

    QWidget* SetLayerPanel = nullptr;
    TKelGrid* KelGrid1 = nullptr;
    QWidget* Panel3 = nullptr;
    QLabel* Panel3Caption = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void SyncButtons();
    std::unique_ptr<TSxfLayerGrid> FLogic;
    int FColorHelpCtx = 0, FLineWHelpCtx = 0, FLineSHelpCtx = 0;
    std::int32_t FLastCol = -1, FLastRow = -1;
};

} // namespace kel
