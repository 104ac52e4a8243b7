// The card UID plug-in: reads the UID of the card in a PC/SC reader of the
// computer, the reader chosen by the beginning of its name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pcsc/PcscApi.h"

namespace velmont {

using Bytes = std::vector<std::uint8_t>;

// True when `reader` is the Encoder text, then optional blanks, then a
// decimal number that is not negative.
bool ReaderMatches(std::string_view reader, std::string_view encoder);
// True for the readers that take the DUALi UID frame.
bool IsDualiReader(std::string_view reader);
// The get-UID frame for the reader.
Bytes UidFrame(bool duali);
// The UID inside a reply to that frame; empty when it holds none.
Bytes UidFromReply(const Bytes& reply, bool duali);

// The whole read: lists the readers, picks the first that matches, waits
// for its state, connects and asks for the UID. False when no card was
// reached (no record); `uid` may be empty after a failed exchange.
bool ReadCardUid(brelo::PcscApi& api, std::string_view encoder, Bytes& uid);

}  // namespace velmont
