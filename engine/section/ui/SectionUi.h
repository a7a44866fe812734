#pragma once
// Grid and tree bindings of the transition tables: a cross-fall table and
// the run-off length table in the data grid, the built-in cross-fall and
// widening tables as a tree (each node carries its table identifier).
class QTreeWidget;

namespace kel {

class TKelGrid;
class TSlpData;
class TSlpList;
struct TTeskWR36DATA;
class TWidthData;
class TWidthList;

// 11 rows of two value columns after the fixed cells: rows 0..8 the bands
// of FData[k], FData[k+1], rows 9 and 10 the 1.5 % rows.
void SetKelGrid(const TSlpData& Data, TKelGrid& Grid, bool IsInput);
void GetKelGrid(TSlpData& Data, const TKelGrid& Grid);
// A widening table, one step a row (from the last row with IsRevList1):
// check box, threshold with "以上" ("---" where the step has none), and the
// widening of the step.
void SetKelGrid(const TWidthData& Data, TKelGrid& Grid, bool IsRevList1, bool IsInput);
// Column 1 the change of cross-fall, column 3 the adopted length.
void SetGrid(const TTeskWR36DATA& Data, TKelGrid& Grid);
void GetGrid(TTeskWR36DATA& Data, const TKelGrid& Grid);
// The node's data (Qt::UserRole) is the table identifier.
void ShowTreeView(const TSlpList& List, QTreeWidget& Tree);
void ShowTreeView(const TWidthList& List, QTreeWidget& Tree);

} // namespace kel
