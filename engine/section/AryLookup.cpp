#include "engine/section/AryLookup.h"

namespace kel {

TDesignStandardLookup DesignStandardLookup(TARYDATA& Ary) {
    return [&Ary](int SpeedKmh, TSuperElevRadiiLists& Out) {
        TKikaMstTBL* t = Ary.CURDATA().GetPTBL(Ary.IndexOfKmh(SpeedKmh));
        if (!t)
            return false;
        Out.ENKA1.clear();
        Out.ENKA2.clear();
        for (const DATACHECK& d : t->ENKA1)
            Out.ENKA1.push_back(d.DATA);
        for (const DATACHECK& d : t->ENKA2)
            Out.ENKA2.push_back(d.DATA);
        return true;
    };
}

} // namespace kel
