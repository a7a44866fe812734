// The viewer program vistrel: its main block lives in libvistrel.so.
#include "viewer/main/ProgramMain.h"

int main(int argc, char** argv) {
    return VistrelMain(argc, argv);
}
