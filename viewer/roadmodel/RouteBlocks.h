#pragma once
// The slope-edge data of a route as a table by cut/fill and side: each item
// refers to an offset-line data and its profile data held by the route (not
// owned), and copies them out for a slope model builder.
namespace kel {

class THeiData;
class TJsfData;

class TRDNoriEdgeItem {
public:
    void SetData(THeiData* Hei, TJsfData* Jsf) noexcept {
        FHei = Hei;
        FJsf = Jsf;
    }
    THeiData* Hei() const noexcept { return FHei; }
    TJsfData* Jsf() const noexcept { return FJsf; }
    // Set, with at least one block whose first block has a point.
    bool IsValidHei() const;
    bool IsValidJsf() const;
    bool IsValid() const { return IsValidHei() && IsValidJsf(); }
    // Copies both into the given objects (either may be nil); false, copying
    // nothing, when not IsValid.
    bool GetData(THeiData* Hei, TJsfData* Jsf) const;

private:
    THeiData* FHei = nullptr;
    TJsfData* FJsf = nullptr;
};

class TRDNoriEdgeTbl {
public:
    // km 0 cut, 1 fill; lr 0 left, 1 right. Other indexes raise EListError.
    TRDNoriEdgeItem& GetItems(int km, int lr);
    const TRDNoriEdgeItem& GetItems(int km, int lr) const;

private:
    TRDNoriEdgeItem FItems[2][2];
};

} // namespace kel
