#include "engine/controls/FormState.h"

#include "core/base/AppPaths.h"

#include <cstdio>
#include <cstring>

namespace kel {

using win::RegValue;
using win::RegValueType;

namespace {
std::string CellName(const std::string& base, const char* what, int c, int r) {
    return base + "." + what + "[" + std::to_string(c) + "," + std::to_string(r) + "]";
}
} // namespace

std::string StateValueName(int Index, const std::string& Name, const std::string& Suffix) {
    std::string prefix;
    if (Index >= 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d", Index);
        prefix = buf;
    }
    return prefix + Name + Suffix;
}

TFormStateSection::TFormStateSection(const std::string& Section, win::SettingsStore* Store)
    : FStore(Store ? Store : &win::SettingsStore::Default()), FIni(GetAppRegKeyPath(), FStore),
      FSection(Section),
      FKey("HKEY_CURRENT_USER\\" + GetAppRegKeyPath() + (Section.empty() ? "" : "\\" + Section)) {}

TFormStateSection::~TFormStateSection() {
    Flush();
}

void TFormStateSection::Flush() {
    // Joins a batch of the store that is open (a dialog's settings).
    if (FDirty)
        FStore->FlushSoon();
    FDirty = false;
}

bool TFormStateSection::ReadBool(const std::string& Name, bool Default) {
    return ReadInteger(Name, Default ? 1 : 0) != 0;
}

void TFormStateSection::WriteBool(const std::string& Name, bool Value) {
    FStore->SetValue(FKey, Name, RegValue::String(Value ? "1" : "0"));
    FDirty = true;
}

int32_t TFormStateSection::ReadInteger(const std::string& Name, int32_t Default) {
    // A DWORD, or decimal text; any other type or text gives the default.
    return FIni.ReadInteger(FSection, Name, Default);
}

void TFormStateSection::WriteInteger(const std::string& Name, int32_t Value) {
    auto v = FStore->GetValue(FKey, Name);
    if (v && (v->type == RegValueType::String || v->type == RegValueType::ExpandString))
        FStore->SetValue(FKey, Name, RegValue::String(std::to_string(Value)));
    else
        FStore->SetValue(FKey, Name, RegValue::Integer(Value));
    FDirty = true;
}

double TFormStateSection::ReadFloat(const std::string& Name, double Default) {
    auto v = FStore->GetValue(FKey, Name);
    if (!v)
        return Default;
    if (v->type == RegValueType::Double)
        return v->number;
    if (v->type == RegValueType::Binary && v->binary.size() == sizeof(double)) {
        double d;
        std::memcpy(&d, v->binary.data(), sizeof d);
        return d;
    }
    return Default;
}

void TFormStateSection::WriteFloat(const std::string& Name, double Value) {
    std::vector<uint8_t> bytes(sizeof(double));
    std::memcpy(bytes.data(), &Value, sizeof Value);
    FStore->SetValue(FKey, Name, RegValue::Binary(std::move(bytes)));
    FDirty = true;
}

std::string TFormStateSection::ReadText(const std::string& Name, const std::string& Default) {
    auto v = FStore->GetValue(FKey, Name);
    if (!v || (v->type != RegValueType::String && v->type != RegValueType::ExpandString))
        return Default;
    return v->text;
}

void TFormStateSection::WriteText(const std::string& Name, const std::string& Value) {
    FStore->SetValue(FKey, Name, RegValue::String(Value));
    FDirty = true;
}

bool TFormStateSection::ValueExists(const std::string& Name) {
    return FStore->GetValue(FKey, Name).has_value();
}

void TFormStateSection::DeleteValue(const std::string& Name) {
    if (FStore->DeleteValue(FKey, Name))
        FDirty = true;
}

void LoadGridState(TFormStateSection& Section, const std::string& Base, IStateGrid& Grid) {
    for (int c = 0; c < Grid.StateColCount(); ++c) {
        for (int r = 0; r < Grid.StateRowCount(); ++r) {
            if (Grid.StateCellType(c, r) & kCellInputBit) {
                Section.DeleteValue(CellName(Base, "Value", c, r));
                Grid.SetStateCells(c, r,
                                   Section.ReadText(CellName(Base, "Cells", c, r), Grid.StateCells(c, r)));
            } else if (Grid.StateControlType(c, r) == ctCheck) {
                Grid.SetStateChecked(
                    c, r, Section.ReadBool(CellName(Base, "Checked", c, r), Grid.StateChecked(c, r)));
            }
        }
    }
}

void SaveGridState(TFormStateSection& Section, const std::string& Base, const IStateGrid& Grid) {
    for (int c = 0; c < Grid.StateColCount(); ++c) {
        for (int r = 0; r < Grid.StateRowCount(); ++r) {
            if (Grid.StateCellType(c, r) & kCellInputBit)
                Section.WriteText(CellName(Base, "Cells", c, r), Grid.StateCells(c, r));
            else if (Grid.StateControlType(c, r) == ctCheck)
                Section.WriteBool(CellName(Base, "Checked", c, r), Grid.StateChecked(c, r));
        }
    }
}

int32_t ReadFormRegInteger(const std::string& FormClass, const std::string& Name, int32_t Default) {
    return TFormStateSection(FormClass).ReadInteger(Name, Default);
}

bool ReadFormRegBool(const std::string& FormClass, const std::string& Name, bool Default) {
    return TFormStateSection(FormClass).ReadBool(Name, Default);
}

void WriteFormRegInteger(const std::string& FormClass, const std::string& Name, int32_t Value) {
    TFormStateSection(FormClass).WriteInteger(Name, Value);
}

void WriteFormRegBool(const std::string& FormClass, const std::string& Name, bool Value) {
    TFormStateSection(FormClass).WriteBool(Name, Value);
}

void WriteFormRegString(const std::string& FormClass, const std::string& Name, const std::string& Value) {
    TFormStateSection(FormClass).WriteText(Name, Value);
}

std::string ReadHostRegString(const std::string& Section, const std::string& Name,
                              const std::string& Default) {
    return TFormStateSection(Section).ReadText(Name, Default);
}

void WriteAppRegString(const std::string& Section, const std::string& Name, const std::string& Value) {
    TFormStateSection(Section).WriteText(Name, Value);
}

} // namespace kel
