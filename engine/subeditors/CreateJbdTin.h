#pragma once
// A ribbon-shaped surface from the heights of a boring along an alignment:
// one cross-section per boring row (the centre point of the row's station
// and, where the width on that side is not negligible, a point that far to
// the left and to the right, all at the row's height), triangles between
// each cross-section and the last one that lay on the alignment. The
// surface is saved twice beside the given name: a drawing (".dov") of its
// triangles on the surface layer, and a surface file (".lux") holding it.
#include "engine/roaddata/JbdData.h"

#include <memory>
#include <string>

namespace kel {

struct TTeskSYU;
class TDwaDelaunay;

class TCreateJbdTin {
public:
    TCreateJbdTin();
    ~TCreateJbdTin();
    TCreateJbdTin(const TCreateJbdTin&) = delete;
    TCreateJbdTin& operator=(const TCreateJbdTin&) = delete;

    // The alignment is read during the calls only; the rows are copied.
    void SetData(TTeskSYU* ASyu, const TJBDItem& AJbdItem, double AW_L, double AW_R);
    // The surface of the rows, owned by the caller (empty below two rows).
    std::unique_ptr<TDwaDelaunay> MakeTin();
    // Writes both files (each through a temporary renamed over the target);
    // false, with the reason in error, when either could not be written.
    bool SaveToFile(const std::string& AFileName, const std::string& ATitle, std::string* error = nullptr);

    const TJBDItem& JbdItem() const noexcept { return *FJbdItem; }

private:
    TTeskSYU* FSyu = nullptr;
    std::unique_ptr<TJBDItem> FJbdItem;
    double FW_L = 0, FW_R = 0;
};

} // namespace kel
