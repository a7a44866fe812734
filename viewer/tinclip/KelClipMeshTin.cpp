#include "viewer/tinclip/KelClipMeshTin.h"
