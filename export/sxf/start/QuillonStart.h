#pragma once
// libquillon.so's start list: the export modules' writers filled into the
// records of their formats, in one order, and taken out again in the
// reverse order when the library goes away.

namespace kel {

// Fills the DWG, DXF and SXF records' writers; a second call does nothing.
void StartQuillonLibrary();
// Empties them again (the library is being unloaded); a start may follow.
void StopQuillonLibrary();

} // namespace kel
