// The PC/SC calls the programs and plug-ins make, behind one interface so
// that tests can stand in for the smart-card service. SystemPcsc() is the
// real service (pcsclite: the SCard* calls with 8-bit reader names).
#pragma once
#include <winscard.h>

namespace brelo {

class PcscApi {
public:
    virtual ~PcscApi() = default;
    virtual LONG EstablishContext(DWORD scope, SCARDCONTEXT* context) = 0;
    // Multi-string of reader names (all groups); `length` in: room, out: used.
    virtual LONG ListReaders(SCARDCONTEXT context, char* readers, DWORD* length) = 0;
    virtual LONG GetStatusChange(SCARDCONTEXT context, DWORD timeoutMs, SCARD_READERSTATE* states,
                                 DWORD count) = 0;
    virtual LONG Connect(SCARDCONTEXT context, const char* reader, DWORD shareMode, DWORD protocols,
                         SCARDHANDLE* card, DWORD* activeProtocol) = 0;
    // Sends with the protocol control information of `protocol` (T=0 or T=1).
    virtual LONG Transmit(SCARDHANDLE card, DWORD protocol, const BYTE* send, DWORD sendLength, BYTE* receive,
                          DWORD* receiveLength) = 0;
    virtual LONG Disconnect(SCARDHANDLE card, DWORD disposition) = 0;
    virtual LONG ReleaseContext(SCARDCONTEXT context) = 0;
};

PcscApi& SystemPcsc();

}  // namespace brelo
