#include "viewer/tinclip/TriangleCross.h"
