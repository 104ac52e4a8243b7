// Identification of the family's printer drivers through the driver's
// private escape: a challenge of "v" and a random word, answered with the
// word multiplied by the multiplier of the driver's model type. The
// multipliers are settings of the driver interface (registry key
// kDriverSettingsKey, DWORD values "Multiplier4", "Multiplier5",
// "Multiplier6", "Multiplier8"), defaulting to the family's values.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "driver/PrintSystem.h"

inline constexpr char16_t kDriverSettingsKey[] = u"HKEY_CURRENT_USER\\Software\\Vantro\\BreloPlastora\\Driver";

// 0 (no family driver or no answer), 4, 5, 6 or 8.
int GetDriverModelType(const std::u16string& deviceName);
// The same, through the full printer name for names of 32 characters or more.
int GetPrinterModelType(const std::u16string& deviceName);
int ExchangeDriverIdent(brelo::printsys::HDC ic);

// The multiplier expected of a model type (0 for another type).
uint32_t DriverIdentMultiplier(int modelType);
// The clock that seeds the challenge; tests may replace it (null restores).
void SetDriverIdentClockForTests(std::time_t (*clock)());
