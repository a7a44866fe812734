/* Calls the drawing file's loaders as a C host does, through the
 * declarations of brel.h, and records what each one answered. */
#include "engine/brel/tests/c/LoadFromC.h"

#include "engine/brel/brel.h"

#include <stdio.h>
#include <string.h>

static const char* const kLoaderNames[] = {
    "brelFileToMem_NoUpdate",  "brelFileToMem2_NoUpdate",
    "dwaFileToMem2W_NoUpdate", "dwaFileToMem2W_Mesh_NoUpdate",
    "dwaFileToMemW_NoUpdate",  "brelFileToMemH",
    "brelFileToMem2H",         "brelFileToMem",
    "brelFileToMem2",          "LoadDrawingFile",
    "dwaFileToMem2W",          "dwaFileToMem2W_Mesh",
    "dwaFileToMemW",           "brelInfoRead",
    "brelInfoReadH",
};

static bool CallLoader(int index, const char* name, const char16_t* wideName, TBrelPlotCtl* plot) {
    FILE* f = NULL;
    bool ok = false;
    switch (index) {
    case 0:
        return brelFileToMem_NoUpdate(name, plot);
    case 1:
        return brelFileToMem2_NoUpdate(name, plot, NULL);
    case 2:
        return dwaFileToMem2W_NoUpdate(wideName, plot, NULL);
    case 3:
        return dwaFileToMem2W_Mesh_NoUpdate(wideName, plot, NULL, true, true);
    case 4:
        return dwaFileToMemW_NoUpdate(wideName, plot);
    case 5:
    case 6:
    case 14:
        f = fopen(name, "rb");
        if (!f)
            return false;
        if (index == 5)
            ok = brelFileToMemH(f, plot);
        else if (index == 6)
            ok = brelFileToMem2H(f, plot, NULL);
        else
            ok = brelInfoReadH(f, plot);
        fclose(f);
        return ok;
    case 7:
        return brelFileToMem(name, plot);
    case 8:
        return brelFileToMem2(name, plot, NULL);
    case 9:
        return LoadDrawingFile(wideName, plot, NULL);
    case 10:
        return dwaFileToMem2W(wideName, plot, NULL);
    case 11:
        return dwaFileToMem2W_Mesh(wideName, plot, NULL, true, false);
    case 12:
        return dwaFileToMemW(wideName, plot);
    case 13:
        return brelInfoRead(name, plot);
    default:
        return false;
    }
}

int LoadFromCLoaderCount(void) {
    return (int)(sizeof kLoaderNames / sizeof kLoaderNames[0]);
}

void LoadFromC(const char* name, const char16_t* wideName, TLoadFromCResult* results) {
    for (int i = 0; i < LoadFromCLoaderCount(); ++i) {
        TLoadFromCResult* r = &results[i];
        TBrelPlotCtl* plot = brelAllocPlotCtl();
        r->Loader = kLoaderNames[i];
        r->Ok = plot && brelPlotCtlInit(plot) && CallLoader(i, name, wideName, plot);
        const char* message = brelGetLastErrorMessage();
        r->MessageNotNull = message != NULL;
        snprintf(r->Message, sizeof r->Message, "%s", message ? message : "");
        brelFreePlotCtl(plot);
        brelFreeMem((void**)&plot);
    }
}
