// A stand-in for the export library beside the test program: its removal
// of unused tables records what it was given.
#include <cstdint>

namespace {
// These stay set for as long as the library is loaded and have no reset, so a test takes the count
// before its calls and compares the difference. The -1 tells "not called yet" from a call with
// kinds 0.
void* gLastDrawing = nullptr;
int32_t gLastKinds = -1;
int32_t gCalls = 0;
} // namespace

extern "C" {
__attribute__((visibility("default"))) int32_t dovClearUnusedTable(void* drawing, int32_t kinds) {
    gLastDrawing = drawing;
    gLastKinds = kinds;
    ++gCalls;
    // Keeps bits 0 and 2, so 15 and 7 both give 5, and 0 gives 0. The answer differs from the
    // argument there, which shows that a caller passes on the library's result and not its own
    // input.
    return kinds & 5;
}
__attribute__((visibility("default"))) int32_t fakeLastKinds() {
    return gLastKinds;
}
__attribute__((visibility("default"))) void* fakeLastDrawing() {
    return gLastDrawing;
}
__attribute__((visibility("default"))) int32_t fakeCalls() {
    return gCalls;
}
}

// The conversions: the record routine writes its arguments into the record
// at their offsets; the writers keep the record, the file, their extra
// arguments and switch 6 as they saw them. A file name holding "throw"
// makes a writer throw, one holding "fail" makes it fail.
#include <cstring>
#include <stdexcept>
#include <string>

namespace {
// Written copies this many bytes whatever the caller holds, so a record handed to a writer must be
// at least 476 bytes long.
unsigned char gRecord[476];
std::string gFile, gUser, gCompany;
std::u16string gWideFile;
int32_t gSwitch6AtCall = -1, gWriterCalls = 0, gDwgMode = -1, gDwgVer = -1, gSxfLevel = -1;
bool gFlags[32] = {};
// Copying bytes avoids any alignment demand on the record. The offset is not checked: the highest
// one used, 344, ends at byte 348, inside the 476.
void Put(unsigned char* rec, size_t offset, int32_t v) {
    std::memcpy(rec + offset, &v, sizeof v);
}
// Everything is stored before the name is examined, so a call that throws or fails still counts
// and can be read back. Switch 6 is sampled here because dovGetFlag afterwards shows only its
// present value. A name holding both words throws, as "throw" is looked for first.
int32_t Written(const void* rec, const std::string& file) {
    std::memcpy(gRecord, rec, sizeof gRecord);
    gFile = file;
    gSwitch6AtCall = gFlags[6] ? 1 : 0;
    ++gWriterCalls;
    if (file.find("throw") != std::string::npos)
        throw std::runtime_error("writer failed");
    return file.find("fail") == std::string::npos ? 1 : 0;
}
} // namespace

extern "C" {
__attribute__((visibility("default"))) int32_t PlotCtlToFieldAlign(void* plot, int32_t survey, int32_t org,
                                                                   int32_t clip, int32_t angle, int32_t arc,
                                                                   void* rec) {
    if (!plot || !rec)
        return 0;
    auto* r = static_cast<unsigned char*>(rec);
    // Only these five fields are written; the other bytes of the record stay as the caller left
    // them.
    Put(r, 0, survey);
    Put(r, 344, org);
    Put(r, 152, clip);
    Put(r, 124, angle);
    Put(r, 252, arc);
    return 1;
}
__attribute__((visibility("default"))) int32_t DovToDxf(void*, void* rec, const char* file) {
    return Written(rec, file ? file : "");
}
__attribute__((visibility("default"))) int32_t DovToDwg(void*, void* rec, const char16_t* file, int8_t mode,
                                                        uint16_t ver) {
    gWideFile = file ? file : u"";
    // Going through uint8_t records a mode of -1 as 255, which keeps it apart from the initial -1.
    gDwgMode = uint8_t(mode);
    gDwgVer = ver;
    // Each UTF-16 unit is cut to one char, enough to find "throw" or "fail" in the name; gWideFile
    // keeps the full text.
    return Written(rec, std::string(gWideFile.begin(), gWideFile.end()));
}
__attribute__((visibility("default"))) int32_t DovToSxf(void*, void* rec, const char* file, bool level,
                                                        const char* user, const char* company) {
    gSxfLevel = level ? 1 : 0;
    gUser = user ? user : "";
    gCompany = company ? company : "";
    return Written(rec, file ? file : "");
}
__attribute__((visibility("default"))) void dovSetFlag(int32_t no, bool value) {
    // Numbers outside 0 to 31 are ignored here and read as 0 in dovGetFlag.
    if (no >= 0 && no < 32)
        gFlags[no] = value;
}
__attribute__((visibility("default"))) int32_t dovGetFlag(int32_t no) {
    return no >= 0 && no < 32 && gFlags[no] ? 1 : 0;
}
__attribute__((visibility("default"))) const void* fakeRecord() {
    return gRecord;
}
__attribute__((visibility("default"))) const char* fakeFile() {
    // The pointer is into gFile, so it holds only until the next writer call assigns a new name.
    return gFile.c_str();
}
__attribute__((visibility("default"))) int32_t fakeSwitch6AtCall() {
    return gSwitch6AtCall;
}
__attribute__((visibility("default"))) int32_t fakeWriterCalls() {
    return gWriterCalls;
}
__attribute__((visibility("default"))) int32_t fakeDwgMode() {
    return gDwgMode;
}
__attribute__((visibility("default"))) int32_t fakeDwgVer() {
    return gDwgVer;
}
__attribute__((visibility("default"))) int32_t fakeSxfLevel() {
    return gSxfLevel;
}
__attribute__((visibility("default"))) const char* fakeSxfUser() {
    return gUser.c_str();
}
}
