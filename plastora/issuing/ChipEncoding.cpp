// Chip and contactless encoding through the plug-ins.
#include "issuing/PrintProcess.h"

std::int32_t PrintProcess::DoICEncoding(CPrintJob&) { return -1; }
std::int32_t PrintProcess::DoRFEncoding(CPrintJob&) { return -1; }
