// The real PC/SC service behind the PcscApi interface: each call passed to
// pcsclite's SCard* function.
#include "pcsc/PcscApi.h"

namespace brelo {
namespace {

class SystemApi final : public PcscApi {
public:
    LONG EstablishContext(DWORD scope, SCARDCONTEXT* context) override {
        return SCardEstablishContext(scope, nullptr, nullptr, context);
    }
    LONG ListReaders(SCARDCONTEXT context, char* readers, DWORD* length) override {
        return SCardListReaders(context, nullptr, readers, length);
    }
    LONG GetStatusChange(SCARDCONTEXT context, DWORD timeoutMs, SCARD_READERSTATE* states, DWORD count) override {
        return SCardGetStatusChange(context, timeoutMs, states, count);
    }
    LONG Connect(SCARDCONTEXT context, const char* reader, DWORD shareMode, DWORD protocols, SCARDHANDLE* card,
                 DWORD* activeProtocol) override {
        return SCardConnect(context, reader, shareMode, protocols, card, activeProtocol);
    }
    LONG Transmit(SCARDHANDLE card, DWORD protocol, const BYTE* send, DWORD sendLength, BYTE* receive,
                  DWORD* receiveLength) override {
        const SCARD_IO_REQUEST* pci = protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
        return SCardTransmit(card, pci, send, sendLength, nullptr, receive, receiveLength);
    }
    LONG Disconnect(SCARDHANDLE card, DWORD disposition) override { return SCardDisconnect(card, disposition); }
    LONG ReleaseContext(SCARDCONTEXT context) override { return SCardReleaseContext(context); }
};

}  // namespace

PcscApi& SystemPcsc() {
    static SystemApi api;
    return api;
}

}  // namespace brelo
