// The record headers of this module are layout only; compiling them here
// checks their sizes once for the whole build.
#include "engine/roaddata/TeskHei.h"
#include "engine/roaddata/TeskJsf.h"
#include "engine/roaddata/TeskOfk.h"
#include "engine/roaddata/TeskOfkMst.h"
