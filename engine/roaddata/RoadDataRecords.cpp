// The record headers of this module are layout only; compiling them here
// checks their sizes once for the whole build.
#include "core/records/TeskHei.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskOfkMst.h"
