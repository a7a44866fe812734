#include "engine/tools/LuTools.h"

#include "engine/editwin/DwaTool.h"
#include "engine/editwin/HeightCommands.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tools/AutoConnect.h"
#include "engine/tools/ConnectFigures.h"
#include "engine/tools/ContourHeightInput.h"
#include "engine/tools/DigitText.h"
#include "engine/tools/HeightAdjust.h"
#include "engine/tools/HeightCheckTool.h"
#include "engine/tools/HeightInput.h"
#include "engine/tools/HeightLuxChunks.h"
#include "engine/tools/LuTypes.h"
#include "engine/tools/PropertyTools.h"
#include "engine/tools/SelectHeaderTool.h"
#include "engine/tools/ShapeTools.h"
#include "engine/tools/TinHeightTool.h"

#include <memory>

namespace kel {

namespace {

template <class TCalc> class TCalcAdapter : public IHeightCalc {
public:
    bool AutoCalc(THeader* h) override { return FCalc.AutoCalc(h); }

private:
    TCalc FCalc;
};

std::unique_ptr<IHeightCalc> MakeCalc(THeightCalcKind kind, IBrelInterface*) {
    switch (kind) {
    case THeightCalcKind::Qmb:
        return std::make_unique<TCalcAdapter<TQmb_CalcHeight>>();
    case THeightCalcKind::Zero:
        return std::make_unique<TCalcAdapter<TZero_CalcHeight>>();
    case THeightCalcKind::All:
        return std::make_unique<TCalcAdapter<TAll_CalcHeight>>();
    }
    return nullptr;
}

std::optional<double> TextNumber(const THeader* h) {
    TGetDigitText reader;
    bool isDigit = false;
    double v = 0;
    if (!reader.GetValueHZ(h, isDigit, v) || !isDigit)
        return std::nullopt;
    return v;
}

} // namespace

void RegisterHeightTools() {
    static const bool once = [] {
        THeightCalcServices& s = HeightCalcServices();
        s.MakeCalc = &MakeCalc;
        s.TextNumber = &TextNumber;
        SetInterpHeightCalc(&AllCalcHeight);
        InstallHeightLuxChunks();
        RegisterHeightCheckTool();
        RegisterToolClass(kToolHInput, &MakeToolOf<TToolHInput>);
        RegisterToolClass(kToolCHInput, &MakeToolOf<TToolCHInput>);
        RegisterToolClass(kToolConnect, &MakeToolOf<TToolConnect>);
        RegisterToolClass(kToolHCalcMode, &MakeToolOf<TToolHCalcMode>);
        RegisterToolClass(kToolProperty, &MakeToolOf<TToolProperty>);
        RegisterToolClass(kToolAutoConnect, &MakeToolOf<TToolAutoConnect>);
        RegisterToolClass(kToolSelectHeader, &MakeToolOf<TToolSelectHeader>);
        RegisterToolClass(kToolTinHeight, &MakeToolOf<TToolTinHeight>);
        RegisterToolClass(kToolFactShapeHeight, &MakeToolOf<TToolFactShapeHeight>);
        RegisterShapeTools();
        return true;
    }();
    (void)once;
}

} // namespace kel
