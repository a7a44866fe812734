#pragma once
// Saved form and control state: one section per form class below the
// program's settings key, one value per control property. Reading never
// fails on what is stored: a missing value, or one of another type than the
// property needs, gives the default (the control's current value), so one
// bad value never stops the restoring of the others.
#include "core/base/Registry.h"
#include "platform/win/SettingsStore.h"

#include <cstdint>
#include <string>

namespace kel {

// Index prefix ("%2.2d", only for an index of 0 or more), name and suffix.
std::string StateValueName(int Index, const std::string& Name, const std::string& Suffix = {});

// The section of one form class (or any section) below GetAppRegKeyPath.
class TFormStateSection {
public:
    explicit TFormStateSection(const std::string& Section, win::SettingsStore* Store = nullptr);
    ~TFormStateSection();
    TFormStateSection(const TFormStateSection&) = delete;
    TFormStateSection& operator=(const TFormStateSection&) = delete;

    const std::string& KeyPath() const { return FKey; }

    // Booleans: the string "0" or "1"; read from integer text or a DWORD.
    bool ReadBool(const std::string& Name, bool Default);
    void WriteBool(const std::string& Name, bool Value);
    // Integers: a DWORD, or decimal text when a string value of that name exists.
    int32_t ReadInteger(const std::string& Name, int32_t Default);
    void WriteInteger(const std::string& Name, int32_t Value);
    // Doubles and date-times: an 8-byte binary value.
    double ReadFloat(const std::string& Name, double Default);
    void WriteFloat(const std::string& Name, double Value);
    std::string ReadText(const std::string& Name, const std::string& Default);
    void WriteText(const std::string& Name, const std::string& Value);
    bool ValueExists(const std::string& Name);
    void DeleteValue(const std::string& Name);
    // Writes what was changed.
    void Flush();

private:
    win::SettingsStore* FStore;
    TRegistryIniFile FIni; // the settings key, for the lenient integer reads
    std::string FSection;
    std::string FKey;
    bool FDirty = false;
};

// Cell type bits of grids: input allowed; control types of cells.
inline constexpr uint16_t kCellInputBit = 0x8000;
enum : int { ctNone = 0, ctCheck = 1, ctCheckDisabled = 2 };

// What the state functions need of a grid; the data grid implements it.
class IStateGrid {
public:
    virtual ~IStateGrid() = default;
    virtual int StateColCount() const = 0;
    virtual int StateRowCount() const = 0;
    virtual uint16_t StateCellType(int Col, int Row) const = 0;
    virtual int StateControlType(int Col, int Row) const = 0;
    virtual std::string StateCells(int Col, int Row) const = 0;
    virtual void SetStateCells(int Col, int Row, const std::string& Text) = 0;
    virtual bool StateChecked(int Col, int Row) const = 0;
    virtual void SetStateChecked(int Col, int Row, bool Checked) = 0;
};

// Input cells as Base + ".Cells[c,r]" (an older Base + ".Value[c,r]" is
// removed first), check cells as Base + ".Checked[c,r]"; disabled checks
// and other cells are left alone.
void LoadGridState(TFormStateSection& Section, const std::string& Base, IStateGrid& Grid);
void SaveGridState(TFormStateSection& Section, const std::string& Base, const IStateGrid& Grid);

// Single values in a form's section or any section of the settings key.
int32_t ReadFormRegInteger(const std::string& FormClass, const std::string& Name, int32_t Default);
bool ReadFormRegBool(const std::string& FormClass, const std::string& Name, bool Default);
void WriteFormRegInteger(const std::string& FormClass, const std::string& Name, int32_t Value);
void WriteFormRegBool(const std::string& FormClass, const std::string& Name, bool Value);
void WriteFormRegString(const std::string& FormClass, const std::string& Name, const std::string& Value);
std::string ReadHostRegString(const std::string& Section, const std::string& Name,
                              const std::string& Default);
void WriteAppRegString(const std::string& Section, const std::string& Name, const std::string& Value);

} // namespace kel
