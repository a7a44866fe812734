#pragma once
/* The C side of the loaders' test: each loader of brel.h called from C on a
 * fresh drawing, with its answer and the last error it left. */
#include <stdbool.h>
#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

typedef struct {
    const char* Loader;
    bool Ok;
    bool MessageNotNull;
    char Message[512];
} TLoadFromCResult;

// How many loaders LoadFromC calls (the size of its result array).
int LoadFromCLoaderCount(void);
// Loads the file named name (system code page) and wideName (the same name
// in UTF-16) with every loader; results[i] receives the i-th answer.
void LoadFromC(const char* name, const char16_t* wideName, TLoadFromCResult* results);

#ifdef __cplusplus
}
#endif
