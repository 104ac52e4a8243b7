// Declarations of every function the two printer libraries export, made
// from the entry tables. A library that includes this header cannot define
// an entry with another signature than the binder calls.
#pragma once
#include "printlib/BreloComm2Entries.h"
#include "printlib/BreloCommPEntries.h"

#define BRELO_DECLARE_EXPORT(num, exp, Name, kind, form, params) std::int32_t exp params;
extern "C" {
BRELO_COMMP_ENTRIES(BRELO_DECLARE_EXPORT)
BRELO_COMM2_ENTRIES(BRELO_DECLARE_EXPORT)
}
