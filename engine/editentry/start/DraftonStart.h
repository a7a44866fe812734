#pragma once
// The start of libdrafton.so: one list, in order, of what the library
// installs into its modules' hooks (DraftonStart.cpp), so that what the
// library holds is read in one place and the order is not the linker's.
// Called once; later calls do nothing. The library runs it itself when it is
// loaded, so a host that loads it and calls its C exports finds it started;
// our programs and the libraries above it call it before their own start.

namespace kel {

void StartDraftonLibrary();

} // namespace kel
