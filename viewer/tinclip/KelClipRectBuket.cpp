#include "viewer/tinclip/KelClipRectBuket.h"
