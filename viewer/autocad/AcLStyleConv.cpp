/*
 * Keeps line-style conversions and turns one of them into a line type name that CAD entities can
 * use. A list is filled from the fixed table by InitSxf or from a stream, and LoadAcad then
 * resolves a single conversion against a document. Assign copies through SaveToStream and
 * LoadFromStream, so both must handle the same fields in the same order.
 */
#include "viewer/autocad/AcLStyleConv.h"

#include "viewer/autocad/AcadDocument.h"

namespace kel {

namespace {

struct TStdRow {
    std::int32_t No;
    const char* File;
    const char* LStyle;
};
// The rows stand in the order of their numbers, so after InitSxf the index equals the number:
// GetItems(3) is the conversion of number 3.
constexpr TStdRow kSxfTable[15] = {
    {0, "", "Continuous"},
    {1, "sxf.lin", "SXF_破線"},
    {2, "sxf.lin", "SXF_跳び破線"},
    {3, "sxf.lin", "SXF_一点長鎖線"},
    {4, "sxf.lin", "SXF_二点長鎖線"},
    {5, "sxf.lin", "SXF_三点長鎖線"},
    {6, "sxf.lin", "SXF_点線"},
    {7, "sxf.lin", "SXF_一点鎖線"},
    {8, "sxf.lin", "SXF_二点鎖線"},
    {9, "sxf.lin", "SXF_一点短鎖線"},
    {10, "sxf.lin", "SXF_一点二短鎖線"},
    {11, "sxf.lin", "SXF_二点短鎖線"},
    {12, "sxf.lin", "SXF_二点二短鎖線"},
    {13, "sxf.lin", "SXF_三点短鎖線"},
    {14, "sxf.lin", "SXF_三点二短鎖線"},
};

// The smallest stream form of one conversion: its number and two empty strings.
constexpr std::int64_t kMinConvBytes = 12;

} // namespace

void TAcLStyleConv::Clear() {
    FSxfNo = 0;
    FFileName.clear();
    FLStyle = "Continuous";
}

std::string TAcLStyleConv::LoadAcad(IAcadDocument* ADoc) const {
    const std::string continuous = "CONTINUOUS";
    if (!ADoc || IsSolid())
        return continuous;
    // Only EAcadError is turned into a name here; any other exception passes on to the caller.
    try {
        ADoc->LinetypesLoad(FLStyle, FFileName);
        return FLStyle;
    } catch (const EAcadError& e) {
        return e.Code() == kAcadDuplicateRecordName ? FLStyle : continuous;
    }
}

void TAcLStyleConv::SaveToStream(TStream& Stream) const {
    WriteValue(Stream, FSxfNo);
    WriteString(Stream, FFileName);
    WriteString(Stream, FLStyle);
}

void TAcLStyleConv::LoadFromStream(TStream& Stream) {
    // Read into locals first, so a read that throws halfway leaves the conversion as it was.
    std::int32_t no = 0;
    ReadValue(Stream, no);
    std::string file = ReadString(Stream);
    std::string style = ReadString(Stream);
    FSxfNo = no;
    FFileName = std::move(file);
    FLStyle = std::move(style);
}

void TAcLStyleConv::Assign(const TAcLStyleConv& Source) {
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// The reference stays good while the list grows, because the vector moves only the pointers. It
// ends with Clear or a load.
TAcLStyleConv& TAcLStyleConvList::Add() {
    FList.push_back(std::make_unique<TAcLStyleConv>());
    return *FList.back();
}

void TAcLStyleConvList::InitSxf() {
    // Drops the conversions only; the name and the protection mark stay.
    Clear();
    for (const auto& r : kSxfTable) {
        auto& c = Add();
        c.SetSxfNo(r.No);
        c.SetFileName(r.File);
        c.SetLStyle(r.LStyle);
    }
}

TAcLStyleConv& TAcLStyleConvList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FList[static_cast<size_t>(Idx)];
}

void TAcLStyleConvList::SaveToStream(TStream& Stream) const {
    WriteString(Stream, FName);
    WriteBoolean(Stream, FProtect);
    WriteValue(Stream, static_cast<std::int32_t>(FList.size()));
    for (const auto& c : FList)
        c->SaveToStream(Stream);
}

void TAcLStyleConvList::LoadFromStream(TStream& Stream) {
    std::string name = ReadString(Stream);
    std::uint8_t protect = 0;
    ReadValue(Stream, protect);
    std::int32_t count = 0;
    ReadValue(Stream, count);
    // With 30 bytes left, 30 / 12 admits at most 2 conversions, so a count of 3 is refused before
    // reserve is asked for the room.
    const std::int64_t left = Stream.Size() - Stream.Position();
    if (count < 0 || count > left / kMinConvBytes)
        throw EReadError("線種変換の数が不正です (" + std::to_string(count) + ")");
    std::vector<std::unique_ptr<TAcLStyleConv>> list;
    list.reserve(static_cast<size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        auto c = std::make_unique<TAcLStyleConv>();
        c->LoadFromStream(Stream);
        list.push_back(std::move(c));
    }
    FList = std::move(list);
    FName = std::move(name);
    FProtect = protect != 0;
}

void TAcLStyleConvList::Assign(const TAcLStyleConvList& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

} // namespace kel
