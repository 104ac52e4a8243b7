// The printer libraries' result codes: their names and English
// descriptions (for the trace log), the text the user sees for a code,
// and the log line of a failure with the system error behind it.
#pragma once
#include <QString>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace PrtUtils {

struct ResultCodeRow {
    std::uint32_t code;
    const char* name;
    const char* description;
};
// Every known code in rising order.
const std::vector<ResultCodeRow>& ResultCodeTable();
// The row of a code, or null for a code outside the table.
const ResultCodeRow* FindResultCode(std::uint32_t code);

// The code's name ("" for an unknown code); logs the description line.
const char* GetErrorType(std::int32_t code);
// The user's text of a code (its low 32 bits): the message text keyed by
// the code's name, or the "M0107" text when there is none.
QString GetErrorToString(std::int64_t code);
// Logs the code and, for the codes whose failure the system error explains,
// `lastError`: pass errno as it stood right after the failing call.
void LogErrorMsg(std::uint32_t code, int lastError);
inline void LogErrorMsg(std::uint32_t code) { LogErrorMsg(code, errno); }
// True for the nine codes whose description points to the system error.
bool HasSystemErrorDetail(std::uint32_t code);

}  // namespace PrtUtils
