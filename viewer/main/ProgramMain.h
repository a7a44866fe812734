#pragma once
// The viewer program's main block, in libvistrel.so with the viewer's
// modules: the executable vistrel only hands it its command line.
#include "platform/sys/KelExport.h"

// Runs the program (the command line as main received it); its exit status.
extern "C" KEL_EXPORT int VistrelMain(int argc, char** argv);
