// The table of the printer libraries' result codes with their names and
// descriptions, the user text of a code and the trace line of a failure
// with the system error behind it.
#include "issuing/ResultCodes.h"

#include <algorithm>

#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace PrtUtils {
namespace {

// Builds the rows in strictly ascending code order, which the binary search in FindResultCode
// depends on. Nothing sorts or checks the result, so a new run has to be inserted at its numeric
// place and must not reach the first code of the run after it. A row out of order or a repeated
// code would give no message here, but lookups could then miss rows that are present.
std::vector<ResultCodeRow> BuildTable() {
    std::vector<ResultCodeRow> t;
    // Appends one block of consecutive codes. Only the first code is written down; each row's own
    // code comes from its position in the list, so the order of the rows is data, not layout.
    auto run = [&t](std::uint32_t first, std::initializer_list<std::pair<const char*, const char*>> rows) {
        std::uint32_t code = first;
        // The post-increment gives the current code to this row and moves on for the next: in the
        // run starting at 0x80000200 the first row gets 0x80000200 and the seventh,
        // BL_F_OVERHEATED, gets 0x80000206. The rows keep bare pointers to the texts, which works
        // because string literals live as long as the program.
        for (const auto& [name, text] : rows) t.push_back({code++, name, text});
    };
    // 76 rows, 0x80000000 to 0x8000004B. Rows that say little, such as BL_F_RESERVED at
    // 0x80000031, hold a position: dropping it would move BL_F_INVALIDSOCKET from 0x80000032 to
    // 0x80000031 and shift each later row of the run as well. HasSystemErrorDetail names codes of
    // this run by number, so a shift would also part it from the rows it means.
    run(0x80000000u, {
        {"BL_F_FOUNDNODEV", "no device was found."},
        {"BL_F_INVALIDDEVIDX", "invalid device index."},
        {"BL_F_INVALIDBUFPOINTER", "invalid buffer pointer."},
        {"BL_F_NOTEXISTDEV", "the device does not exist."},
        {"BL_F_INVALIDPARAM", "invalid parameter value."},
        {"BL_F_DEVOPENFAILED", "device open failed. for more information, use GetLastError API."},
        {"BL_F_DEVIO", "device io operation is failed. for more information, use GetLastError API."},
        {"BL_F_FOUNDNODRV", "no printer driver was found."},
        {"BL_F_INVALIDHANDLE", "invalid device handle."},
        {"BL_F_CARDISINSIDE", "a card is inside the printer."},
        {"BL_F_NOCARDISINSIDE", "no card is inside the printer."},
        {"BL_F_HOPPEREMPTY", "the hopper is empty."},
        {"BL_F_NOCARDONBOTH", "no card on either side."},
        {"BL_F_WAITTIMEOUT", "timeout occured while wait"},
        {"BL_F_CASEOPEN", "the case is open."},
        {"BL_F_ERRORSTATUS", "the printer is in an error state."},
        {"BL_F_CARDIN", "card in is failed."},
        {"BL_F_CARDOUT", "card out is failed."},
        {"BL_F_CARDOUTBACK", "card out to the back is failed."},
        {"BL_F_MOVE2MAG", "move to the magnetic encoder is failed."},
        {"BL_F_MOVE2IC", "move to the contact chip station is failed."},
        {"BL_F_MOVE2RF", "move to the contactless station is failed."},
        {"BL_F_MOVE2ROT", "move to the rotator is failed."},
        {"BL_F_MOVE2DEV", "move to the device is failed."},
        {"BL_F_MAGRW", "magnetic read/write is failed"},
        {"BL_F_NOPRINTDATA", "there is no print data."},
        {"BL_F_PRINT", "print failed"},
        {"BL_F_SEEKRIBBON", "ribbon seek is failed."},
        {"BL_F_MOVERIBBON", "ribbon move is failed."},
        {"BL_F_EMPTYRIBBON", "the ribbon is empty."},
        {"BL_F_ICHUP", "contact head up is failed."},
        {"BL_F_ICHDN", "contact head down is failed."},
        {"BL_F_ROTTOP", "rotate to top is failed."},
        {"BL_F_ROTBOTTOM", "rotate to bottom is failed."},
        {"BL_F_REQNOMAGTRACK", "no magnetic track was requested."},
        {"BL_F_REQMULTIMAGTRACK", "several magnetic tracks were requested."},
        {"BL_F_FILENOTFOUND", "the file was not found."},
        {"BL_F_FIELDNOTFOUND", "the field was not found."},
        {"BL_F_IMAGELOAD", "the image could not be loaded."},
        {"BL_F_CREATEDC", "the device context could not be created."},
        {"BL_F_VERIFYDRV", "the printer driver could not be verified."},
        {"BL_F_SPOOLING", "the printer is spooling."},
        {"BL_F_DEVNOTOPENED", "request access to ic/rf module without opening the printer device."},
        {"BL_F_USEDBYOTHER", "the device is used by another program."},
        {"BL_F_SOCKETCREATE", "socket creation is failed."},
        {"BL_F_SOCKETCONNECT", "socket connection is failed."},
        {"BL_F_SSLINIT", "ssl initialisation is failed."},
        {"BL_F_SSLCREATE", "ssl creation is failed."},
        {"BL_F_SSLCONNECT", "ssl connection is failed."},
        {"BL_F_RESERVED", "reserved."},
        {"BL_F_INVALIDSOCKET", "invalid socket."},
        {"BL_F_LESSSENDED", "fewer bytes were sent than asked."},
        {"BL_F_LESSRECVED", "fewer bytes were received than asked."},
        {"BL_F_SOCKETERROR", "socket error occured. for more information, use WSAGetLastError API."},
        {"BL_F_INVALIDPACKET", "invalid packet."},
        {"BL_F_PACKETSEQDIFFER", "the packet sequence differs."},
        {"BL_F_PACKETFLAGNOREPLY", "the packet got no reply."},
        {"BL_F_PACKETFLAGHEADER", "the packet header is wrong."},
        {"BL_F_PACKETFLAGARGUMENT", "the packet argument is wrong."},
        {"BL_F_PACKETFLAGEXE", "the packet command failed."},
        {"BL_F_PACKETFLAGBADCMD", "the packet command is unknown."},
        {"BL_F_PACKETFLAGINIT", "..."},
        {"BL_F_PACKETFLAGHANDLE", "the packet handle is wrong."},
        {"BL_F_FILEOPEN", "the file could not be opened."},
        {"BL_F_FILEREAD", "the file could not be read."},
        {"BL_F_NOTSUPPORTYET", "not supported yet."},
        {"BL_F_INSUFFICIENTBUF", "the buffer is too small."},
        {"BL_F_ICESTABLISH", "SCardEstablish failed. for more information, use GetLastError."},
        {"BL_F_ICLISTREADER", "SCardListReaders failed. for more information, use GetLastError."},
        {"BL_F_ICCONNECT", "SCardConnect failed. for more information, use GetLastError."},
        {"BL_F_ICGETSTATUS", "SCardStatus failed. for more information, use GetLastError."},
        {"BL_F_ICDISCONNECT", "SCardDisconenct failed. for more information, use GetLastError."},
        {"BL_F_ICRELEASE", "SCardReleaseContext failed. for more information, use GetLastError."},
        {"BL_F_RFINVALIDSETTING", "invalid contactless setting."},
        {"BL_F_RFOPEN", "contactless open is failed."},
        {"BL_F_RFCONNECT", "contactless connection is failed."},
    });
    // A new run is needed because the numbering jumps: the previous one ends at 0x8000004B, and
    // 0x8000004C to 0x80000050 have no row. This one covers 0x80000051 to 0x80000057.
    run(0x80000051u, {
        {"BL_F_RFALREADYOPENED", "the contactless reader is already open."},
        {"BL_F_RFOPENFAIL", "the contactless reader could not be opened."},
        {"BL_F_RFINVALIDCOMMPORT", "invalid contactless port."},
        {"BL_F_RFFAILGETCOMMSTATE", "the contactless port state could not be read."},
        {"BL_F_RFFAILSETCOMMSTATE", "the contactless port state could not be set."},
        {"BL_F_RFFAILCOMMIOTHREAD", "the contactless port thread failed."},
        {"BL_F_RFPARAMETER", "invalid contactless parameter."},
    });
    // Covers just 0x80000150 and 0x80000151. The finish code is not adjacent to them, so it can't
    // be appended here and has its own run below.
    run(0x80000150u, {
        {"BL_F_RFCOMMSTATE", "."},
        {"BL_F_RFCOMMSTATEPROCESS", "the contactless port is processing."},
    });
    run(0x8000015Fu, {{"BL_F_RFCOMMSTATEFINISH", "the contactless port has finished."}});
    // Six rows, 0x800001D0 to 0x800001D5, from the general port error to the timeout.
    run(0x800001D0u, {
        {"BL_F_RFCOMMSTATEERROR", "."},
        {"BL_F_RFCOMMSTATEERRORWRITE", "contactless port write error."},
        {"BL_F_RFCOMMSTATEERRORFORMAT", "contactless port format error."},
        {"BL_F_RFCOMMSTATEERRORLENGTH", "contactless port length error."},
        {"BL_F_RFCOMMSTATEERRORLRC", "contactless port checksum error."},
        {"BL_F_RFCOMMSTATEERRORTIMEOUT", "contactless port timeout."},
    });
    // Sixteen rows fill 0x80000200 to 0x8000020F. A row added at the end would become 0x80000210,
    // still below the next run at 0x80000220.
    run(0x80000200u, {
        {"BL_F_INVALIDNAME", "invalid name."},
        {"BL_F_ICDLLLOADFAILED", "the contact chip library could not be loaded."},
        {"BL_F_RFDLLLOADFAILED", "the contactless library could not be loaded."},
        {"BL_F_OBJECTNOTFOUND", "the object was not found."},
        {"BL_F_SUBDLLLOADFAILED", "a sub-library could not be loaded."},
        {"BL_F_CONFIGFILEFAILED", "the configuration file could not be read."},
        {"BL_F_OVERHEATED", "the printer is overheated."},
        {"BL_F_NOPRINTHREAD", "there is no print head."},
        {"BL_F_LOWERVERSION", "the version is lower than needed."},
        {"BL_F_HIGHERVERSION", "the version is higher than supported."},
        {"BL_F_OLDSERVER", "the server is too old."},
        {"BL_F_VERSIONNOTMATCH", "the versions do not match."},
        {"BL_F_CHANGEPASSWORD", "the password must be changed."},
        {"BL_F_UNLOCK", "unlock is failed."},
        {"BL_F_LOCK", "lock is failed."},
        {"BL_F_FAILEDTOSET", "the value could not be set."},
    });
    run(0x80000220u, {
        {"BL_F_FILESIZEZERO", "the file is empty."},
        {"BL_F_DEPRECATED", "the function is deprecated."},
        {"BL_F_SERIALNORESPONSE", "the serial port does not answer."},
    });
    // Thirteen rows, 0x80000300 to 0x8000030C.
    run(0x80000300u, {
        {"BL_F_NETAUTHFAIL", "network authentication is failed."},
        {"BL_F_NETREBOOTERROR", "network reboot is failed."},
        {"BL_F_NETRELOADERROR", "network reload is failed."},
        {"BL_F_NETRESETERROR", "network reset is failed."},
        {"BL_F_NETUPGRADEERROR", "network upgrade is failed."},
        {"BL_F_NETGETSYSCFGERROR", "reading the network system configuration is failed."},
        {"BL_F_NETSETSYSCFGERROR", "writing the network system configuration is failed."},
        {"BL_F_NETGETSVCCFGERROR", "reading the network service configuration is failed."},
        {"BL_F_NETSETSVCCFGERROR", "writing the network service configuration is failed."},
        {"BL_F_NETLISTUSERERROR", "listing the network users is failed."},
        {"BL_F_NETADDUSERERROR", "adding a network user is failed."},
        {"BL_F_NETDELUSERERROR", "deleting a network user is failed."},
        {"BL_F_NETPASSWDUSERERROR", "setting a network user's password is failed."},
    });
    // Sixteen rows, 0x80000350 to 0x8000035F. BL_W_HOLDINGPRINTDATA, at 0x8000035E, is described
    // as not being an error, yet it sits among failures in the same number range; only its name
    // and text set it apart, as a row has no severity field.
    run(0x80000350u, {
        {"BL_F_PREEMPTION", "the device is taken by another job."},
        {"BL_F_CARDMOVE", "card move is failed."},
        {"BL_F_MOVEPOSITION", "invalid move position."},
        {"BL_F_SETENCCONFIG", "the encoder configuration could not be set."},
        {"BL_F_ENCODING", "encoding is failed."},
        {"BL_F_NOTEXISTMODULE", "the module does not exist."},
        {"BL_F_MODULERESERVED", "the module is reserved."},
        {"BL_F_MODULEOCUPIED", "the module is occupied."},
        {"BL_F_NOTEXISTJOB", "the job does not exist."},
        {"BL_F_MODULEBUSY", "the module is busy."},
        {"BL_F_MODULEHASERROR", "the module has an error."},
        {"BL_F_CANCELBYUSER", "cancelled by the user."},
        {"BL_F_EMPTYDATA", "the data is empty."},
        {"BL_F_LAMINATE", "lamination is failed."},
        {"BL_W_HOLDINGPRINTDATA", "not an error. have print data but not printing."},
        {"BL_F_INVALIDMODULEID", "invalid module id."},
    });
    // Mixes BL_W_ and BL_F_ rows at 0x80000380 to 0x80000382. The lookups below treat both kinds
    // alike, so a caller that wants to go on after a BL_W_ code has to tell it apart itself.
    run(0x80000380u, {
        {"BL_W_BLANKIMAGE", "Blank (All White) Image is Drawed"},
        {"BL_F_UNKNOWNCMD", "unknown command."},
        {"BL_W_NEAREMPTYHOPPER", "hopper became near empty. please prepare it"},
    });
    // Smart-card subsystem errors passed through by the libraries.
    run(0x80100001u, {
        {"BL_F_SCARD_F_INTERNAL_ERROR", "An internal consistency check failed."},
        {"BL_F_SCARD_E_CANCELLED", "The action was cancelled by an SCardCancel request."},
        {"BL_F_SCARD_E_INVALID_HANDLE", "The supplied handle was invalid."},
        {"BL_F_SCARD_E_INVALID_PARAMETER", "One or more of the supplied parameters could not be properly interpreted."},
        {"BL_F_SCARD_E_INVALID_TARGET", "Registry startup information is missing or invalid."},
        {"BL_F_SCARD_E_NO_MEMORY", "Not enough memory available to complete this command."},
        {"BL_F_SCARD_F_WAITED_TOO_LONG", "An internal consistency timer has expired."},
        {"BL_F_SCARD_E_INSUFFICIENT_BUFFER", "The data buffer to receive returned data is too small for the returned data."},
        {"BL_F_SCARD_E_UNKNOWN_READER", "The specified reader name is not recognized."},
        {"BL_F_SCARD_E_TIMEOUT", "The user-specified timeout value has expired."},
        {"BL_F_SCARD_E_SHARING_VIOLATION", "The smart card cannot be accessed because of other connections outstanding."},
        {"BL_F_SCARD_E_NO_SMARTCARD", "The operation requires a smart card, but no smart card is currently in the device."},
        {"BL_F_SCARD_E_UNKNOWN_CARD", "The specified smart card name is not recognized."},
        {"BL_F_SCARD_E_CANT_DISPOSE", "The system could not dispose of the media in the requested manner."},
        {"BL_F_SCARD_E_PROTO_MISMATCH", "The requested protocols are incompatible with the protocol currently in use with the smart card."},
        {"BL_F_SCARD_E_NOT_READY", "The reader or smart card is not ready to accept commands."},
        {"BL_F_SCARD_E_INVALID_VALUE", "One or more of the supplied parameters values could not be properly interpreted."},
        {"BL_F_SCARD_E_SYSTEM_CANCELLED", "The action was cancelled by the system, presumably to log off or shut down."},
        {"BL_F_SCARD_F_COMM_ERROR", "An internal communications error has been detected."},
        {"BL_F_SCARD_F_UNKNOWN_ERROR", "An internal error has been detected, but the source is unknown."},
        {"BL_F_SCARD_E_INVALID_ATR", "An ATR obtained from the registry is not a valid ATR string."},
        {"BL_F_SCARD_E_NOT_TRANSACTED", "An attempt was made to end a non-existent transaction."},
        {"BL_F_SCARD_E_READER_UNAVAILABLE", "The specified reader is not currently available for use."},
        {"BL_F_SCARD_P_SHUTDOWN", "The operation has been aborted to allow the server application to exit."},
        {"BL_F_SCARD_E_PCI_TOO_SMALL", "The PCI Receive buffer was too small."},
        {"BL_F_SCARD_E_READER_UNSUPPORTED", "The reader driver does not meet minimal requirements for support."},
        {"BL_F_SCARD_E_DUPLICATE_READER", "The reader driver did not produce a unique reader name."},
        {"BL_F_SCARD_E_CARD_UNSUPPORTED", "The smart card does not meet minimal requirements for support."},
        {"BL_F_SCARD_E_NO_SERVICE", "The smart card resource manager is not running."},
        {"BL_F_SCARD_E_SERVICE_STOPPED", "The smart card resource manager has shut down."},
        {"BL_F_SCARD_E_UNEXPECTED", "An unexpected card error has occurred."},
        {"BL_F_SCARD_E_ICC_INSTALLATION", "No primary provider can be found for the smart card."},
        {"BL_F_SCARD_E_ICC_CREATEORDER", "The requested order of object creation is not supported."},
        {"BL_F_SCARD_E_UNSUPPORTED_FEATURE", "This smart card does not support the requested feature."},
        {"BL_F_SCARD_E_DIR_NOT_FOUND", "The identified directory does not exist in the smart card."},
        {"BL_F_SCARD_E_FILE_NOT_FOUND", "The identified file does not exist in the smart card."},
        {"BL_F_SCARD_E_NO_DIR", "The supplied path does not represent a smart card directory."},
        {"BL_F_SCARD_E_NO_FILE", "The supplied path does not represent a smart card file."},
        {"BL_F_SCARD_E_NO_ACCESS", "Access is denied to this file."},
        {"BL_F_SCARD_E_WRITE_TOO_MANY", "The smart card does not have enough memory to store the information."},
        {"BL_F_SCARD_E_BAD_SEEK", "There was an error trying to set the smart card file object pointer."},
        {"BL_F_SCARD_E_INVALID_CHV", "The supplied PIN is incorrect."},
        {"BL_F_SCARD_E_UNKNOWN_RES_MNG", "An unrecognized error code was returned from a layered component."},
        {"BL_F_SCARD_E_NO_SUCH_CERTIFICATE", "The requested certificate does not exist."},
        {"BL_F_SCARD_E_CERTIFICATE_UNAVAILABLE", "The requested certificate could not be obtained."},
        {"BL_F_SCARD_E_NO_READERS_AVAILABLE", "Cannot find a smart card reader."},
        {"BL_F_SCARD_E_COMM_DATA_LOST", "A communications error with the smart card has been detected."},
        {"BL_F_SCARD_E_NO_KEY_CONTAINER", "The requested key container does not exist on the smart card."},
        {"BL_F_SCARD_E_SERVER_TOO_BUSY", "The smart card resource manager is too busy to complete this operation."},
    });
    // The last run starts at 0x80100001 and has 49 rows, so the table ends at 0x80100031, and the
    // codes rise from front to back as the search requires.
    return t;
}

}  // namespace

// Gives out the one shared table by reference. It is const and never changes after it is built, so
// references and row pointers taken from it stay valid until static objects are destroyed at
// program exit.
const std::vector<ResultCodeRow>& ResultCodeTable() {
    // Built on the first call rather than at program start, so it can be used from other static
    // initialisers. The language guarantees that threads arriving together wait for a single
    // construction.
    static const std::vector<ResultCodeRow> table = BuildTable();
    return table;
}

// Returns the row of exactly this code, or nullptr if the table has none. The pointer refers into
// the shared table, so callers must not free it.
const ResultCodeRow* FindResultCode(std::uint32_t code) {
    const auto& t = ResultCodeTable();
    // Finds the first row whose code is not below the one asked for, halving the range at each
    // step. The comparison is unsigned, matching the order in which the table is built; as signed
    // values these codes would be negative.
    const auto it = std::lower_bound(t.begin(), t.end(), code,
                                     [](const ResultCodeRow& r, std::uint32_t c) { return r.code < c; });
    // lower_bound also stops at a neighbour when the code is absent: 0x80000050 lands on the row
    // of 0x80000051, and 0x80100032 runs to the end. The end test has to come first, since the end
    // iterator must not be dereferenced.
    return (it != t.end() && it->code == code) ? &*it : nullptr;
}

// Turns a code into its symbolic name and traces it on the way, so each call leaves one trace
// line. The result is never null: an unknown code gives an empty string, which GetErrorToString
// relies on when it looks at the first character.
const char* GetErrorType(std::int32_t code) {
    // Codes with the top bit set arrive as negative numbers; the cast keeps the bits, so
    // -2147483643 becomes 0x80000005 and matches BL_F_DEVOPENFAILED.
    const std::uint32_t c = static_cast<std::uint32_t>(code);
    const ResultCodeRow* row = FindResultCode(c);
    if (row) {
        WriteTraceLog(u"PrtUtils::GetErrorType", u"[ERROR: 0x%08X | %s] %s", c, row->name, row->description);
        return row->name;
    }
    // Reached for any code without a row, 0 included, as there is no separate case for success.
    WriteTraceLog(u"PrtUtils::GetErrorType", u"[ERROR: 0x%08X | %s]", c, "BL_FAIL Or Unknown");
    return "";
}

// Gives the text to show the user. The symbolic name serves as the key of the message text, while
// the English description in the table goes only to the trace.
QString GetErrorToString(std::int64_t code) {
    // Keeps the low 32 bits, so a code gives the same result whether it was widened with or
    // without its sign: -2147483643 and 2147483653 both become 0x80000005.
    const std::int32_t c = static_cast<std::int32_t>(static_cast<std::uint32_t>(code & 0xFFFFFFFF));
    const char* name = GetErrorType(c);
    WriteTraceLog(u"PrtUtils::GetErrorToString", u"ERROR = 0x%08X", static_cast<std::uint32_t>(c));
    WriteTraceLog(u"PrtUtils::GetErrorToString", u"ERROR TYPE = %s", name);
    // An empty name means the code is unknown, and the lookup is skipped rather than made with an
    // empty key.
    QString text = *name ? LookupMsgText(name) : QString();
    // Covers two cases with one general message: a code that is not in the table, and a known code
    // whose name yields no message text.
    if (text.isEmpty()) text = LookupMsgText("M0107");
    return text;
}

// Tells whether the system's last error adds something to this code. The set matches the rows
// whose description refers to GetLastError or WSAGetLastError.
bool HasSystemErrorDetail(std::uint32_t code) {
    // These are BL_F_DEVOPENFAILED, BL_F_DEVIO and BL_F_SOCKETERROR, then the six smart-card calls
    // from BL_F_ICESTABLISH to BL_F_ICRELEASE. The numbers are fixed here and do not follow the
    // table, so a new row that points to the system error needs an entry here too.
    return code == 0x80000005u || code == 0x80000006u || code == 0x80000035u ||
           (code >= 0x80000043u && code <= 0x80000048u);
}

// The system error comes in as a parameter because later system calls can overwrite it; the caller
// should read it straight after the failing call, before any tracing.
void LogErrorMsg(std::uint32_t code, int lastError) {
    WriteTraceLog(u"PrtUtils::LogErrorMsg", u"ERROR = 0x%08X", code);
    // For other codes the value is left out of the trace, since it could stem from some unrelated
    // earlier call and mislead the reader.
    if (HasSystemErrorDetail(code)) WriteTraceLog(u"PrtUtils::LogErrorMsg", u"GetLastError = %d", lastError);
}

}  // namespace PrtUtils
