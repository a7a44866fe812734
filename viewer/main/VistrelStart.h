#pragma once
// The start of libvistrel.so: one list, in order (VistrelStart.cpp): the
// engine's start through its load list first (StartDraftonEngine, its edit
// windows' lists left to the first edit window), then the engine's hooks
// the viewer fills and its own modules' entries. Called once; later calls
// do nothing. The library runs it itself when it is loaded, so a host that
// loads it and calls its C exports finds it started; the program's start
// calls it first.

namespace kel {

void StartVistrelLibrary();

} // namespace kel
