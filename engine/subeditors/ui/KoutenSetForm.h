#pragma once
// The cross-point insertion's window "交点挿入": "標高0[m]を除外する",
// "高さ補間計算を行う", "仮想交点延長距離[m]" and "実行". The three options
// are kept in the user's settings (the window's section) from one run of the
// program to the next; the window's place stays in the edit window's value
// cache.
#include "engine/subeditors/InsertCrossPoint.h"
#include "engine/tools/ui/LuToolForm.h"

#include <functional>

class QCheckBox;
class QPushButton;

namespace kel {

class TDblEdit;

class TLuKoutenSetForm : public TLuToolForm {
public:
    explicit TLuKoutenSetForm(QWidget* owner);
    ~TLuKoutenSetForm() override;
    void InitForm(TBrelToolManager* mgr);
    // The window's place, then the three options.
    void ReadSettings();
    void WriteSettings();

    QPushButton* btnOK = nullptr;
    QCheckBox* chkSkipZero = nullptr;
    QCheckBox* chkCalcHei = nullptr;
    TDblEdit* edtExtLen = nullptr;
    std::function<void()> FOnApply;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

// Installs the window's factory for the tool (once).
void InstallKoutenSetForm();

} // namespace kel
