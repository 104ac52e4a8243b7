// The card UID plug-in's reader: the PC/SC reader chosen by its name, the
// UID command frame for each reader kind, and the UID taken from the reply.
#include "VelmontReader.h"

#include <cctype>
#include <cstring>

namespace velmont {

bool ReaderMatches(std::string_view reader, std::string_view encoder) {
    if (reader.substr(0, encoder.size()) != encoder) return false;
    std::size_t i = encoder.size();
    while (i < reader.size() && std::isspace(static_cast<unsigned char>(reader[i]))) ++i;
    bool negative = false;
    if (i < reader.size() && (reader[i] == '+' || reader[i] == '-')) negative = reader[i++] == '-';
    bool digits = false, nonZero = false;
    while (i < reader.size() && std::isdigit(static_cast<unsigned char>(reader[i]))) {
        digits = true;
        nonZero |= reader[i] != '0';
        ++i;
    }
    return digits && !(negative && nonZero);
}

bool IsDualiReader(std::string_view reader) { return reader.find("DE-ABCM") != std::string_view::npos; }

Bytes UidFrame(bool duali) {
    return duali ? Bytes{0xFD, 0x00, 0x00, 0x00, 0x01, 0x17} : Bytes{0xFF, 0xCA, 0x00, 0x00, 0x00};
}

Bytes UidFromReply(const Bytes& r, bool duali) {
    if (!duali) return r.size() >= 2 ? Bytes(r.begin(), r.end() - 2) : Bytes();
    if (r.size() < 4 || r[0] != 0x00 || r[3] == 0xFF) return {};
    std::size_t n = 4;
    if (r[3] != 0x42) {
        if (r.size() < 10) return {};
        n = r[9] == 2 ? 7 : r[9] == 3 ? 10 : 4;
    }
    if (r.size() < 10 + n) return {};
    return Bytes(r.begin() + 10, r.begin() + 10 + static_cast<std::ptrdiff_t>(n));
}

bool ReadCardUid(brelo::PcscApi& api, std::string_view encoder, Bytes& uid) {
    uid.clear();
    SCARDCONTEXT context = 0;
    if (api.EstablishContext(SCARD_SCOPE_SYSTEM, &context) != SCARD_S_SUCCESS) return false;
    bool made = false;
    char names[512] = {};
    DWORD length = 511;
    if (api.ListReaders(context, names, &length) == SCARD_S_SUCCESS) {
        std::string reader;
        const DWORD used = length < sizeof names ? length : sizeof names - 1;
        for (const char* p = names; p < names + used && *p; p += std::strlen(p) + 1) {
            if (ReaderMatches(p, encoder)) {
                reader = p;
                break;
            }
        }
        SCARD_READERSTATE state{};
        state.szReader = reader.c_str();
        state.dwCurrentState = SCARD_STATE_UNAWARE;
        SCARDHANDLE card = 0;
        DWORD protocol = 0;
        if (!reader.empty() && api.GetStatusChange(context, 1500, &state, 1) == SCARD_S_SUCCESS &&
            api.Connect(context, reader.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card,
                        &protocol) == SCARD_S_SUCCESS) {
            const bool duali = IsDualiReader(reader);
            const Bytes frame = UidFrame(duali);
            BYTE reply[128] = {};
            DWORD got = sizeof reply;
            if (api.Transmit(card, protocol, frame.data(), static_cast<DWORD>(frame.size()), reply, &got) ==
                    SCARD_S_SUCCESS &&
                got > 0)
                uid = UidFromReply(Bytes(reply, reply + (got < sizeof reply ? got : sizeof reply)), duali);
            made = true;
            api.Disconnect(card, SCARD_UNPOWER_CARD);
        }
    }
    api.ReleaseContext(context);
    return made;
}

}  // namespace velmont
