#pragma once
// Removing master entries and texture images that no route of a scene uses
// any more, renumbering every reference so it names the same entry as before.
namespace kel {

class TRDRouteList;
class TRDMST;
class TRDIMGList;

// The master's colour sets, layer sets, white-line styles, guardrail,
// barrier, sign and ramp-pattern types: entries no route refers to are
// deleted and the routes' rows renumbered (in plan-3D operation the plan
// data's colour and layer count as references too). A barrier reference at
// or beyond its list is repaired to 0 first; other references outside their
// list are left as they are and keep nothing alive.
void DelDisusedMstdata(TRDRouteList& Routes, TRDMST& MST);
// Images whose names (without regard to case) no sign board or installed
// object of any route uses are deleted.
void DelDisusedRDIMGList(const TRDRouteList& Routes, TRDIMGList& IMG);

} // namespace kel
