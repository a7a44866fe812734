#pragma once
// Cross-section positions of the railway cross-section drawings, in named
// groups, each laid out on pages of ColCount x RowCount cells with a check
// mark per page. Only the groups and their points are stored; the pages
// refer to the points of their group and are laid out again (PageAlign)
// after the points change.
#include "core/base/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TAZimSectionPoint {
public:
    std::string Name;
    double Sta = 0, Angle = 0, StW = 0, EdW = 0;
    std::string Ident;
    void CheckData() {
        if (StW > EdW)
            std::swap(StW, EdW);
    }
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void Assign(const TAZimSectionPoint& Source);
};

class TAZimSectionGroup;

class TAZimSectPage {
public:
    TAZimSectPage(int AColCount, int ARowCount);
    int ColCount() const { return FCol; }
    int RowCount() const { return FRow; }
    bool Checked = true;
    // ERangeError outside the cells.
    const TAZimSectionPoint* GetArea(int ACol, int ARow) const;
    void SetSect(int ACol, int ARow, const TAZimSectionPoint* ASect);

private:
    size_t Index(int ACol, int ARow) const;
    int FCol, FRow;
    std::vector<const TAZimSectionPoint*> FCells;
};

class TAZimSectPageList {
public:
    explicit TAZimSectPageList(const TAZimSectionGroup& AGroup) : FGroup(AGroup) {}
    int Count() const { return static_cast<int>(FPages.size()); }
    TAZimSectPage& GetPage(int Idx) const;
    void NewPage() { FPages.push_back(std::make_unique<TAZimSectPage>(FCol, FRow)); }
    void Clear() { FPages.clear(); }
    bool GetChecked(int Idx) const { return GetPage(Idx).Checked; }
    void SetChecked(int Idx, bool v) { GetPage(Idx).Checked = v; }
    void PageAlign(int AColCount, int ARowCount);
    int ColCount() const { return FCol; }
    int RowCount() const { return FRow; }

private:
    const TAZimSectionGroup& FGroup;
    std::vector<std::unique_ptr<TAZimSectPage>> FPages;
    int FCol = -1, FRow = -1;
};

class TAZimSectionGroup {
public:
    TAZimSectionGroup() : FPages(*this) {}
    std::string Name;
    int Count() const { return static_cast<int>(FItems.size()); }
    void SetCount(int n);
    TAZimSectionPoint& GetItems(int Idx) const;
    int Add();
    void Delete(int Idx);
    void Clear() { FItems.clear(); }
    void ClearIdent();
    void Sort();
    void PageAlign(int AColCount, int ARowCount) { FPages.PageAlign(AColCount, ARowCount); }
    TAZimSectPageList& PageList() { return FPages; }
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void Assign(const TAZimSectionGroup& Source);

private:
    std::vector<std::unique_ptr<TAZimSectionPoint>> FItems;
    TAZimSectPageList FPages;
};

class TAZimSecitonList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TAZimSectionGroup& GetItems(int Idx) const;
    int Add(const std::string& GroupName);
    // A copy of group SrcIdx named GroupName, its identifiers emptied.
    int AddAndCopy(const std::string& GroupName, int SrcIdx);
    void Delete(int Idx);
    void Clear() { FItems.clear(); }
    void GetNames(std::vector<std::string>& List) const;
    void PageAlign(int AColCount, int ARowCount);
    void SaveToStream(TStream& S) const;
    // Reads into a fresh list and takes it when the whole read succeeded.
    void LoadFromStream(TStream& S);
    void SaveToFile(const std::string& FileName) const;
    void LoadFromFile(const std::string& FileName);
    void Assign(const TAZimSecitonList& Source);

private:
    std::vector<std::unique_ptr<TAZimSectionGroup>> FItems;
};

} // namespace kel
