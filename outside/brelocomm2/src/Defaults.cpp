// Every exported name that the virtual printer does not offer yet answers
// BL_F_NOTSUPPORTYET; the library's own definitions replace these.
#include "printlib/BreloExports.h"
#include "vprinter/StandIn.h"

BRELO_COMM2_ENTRIES(BRELO_STANDIN_DEFAULT)
