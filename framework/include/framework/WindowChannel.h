// The channel that carries window messages between processes of one user.
//
// Every process that publishes a window listens on a Unix-domain socket
// "<pid>.sock" in the folder "windows/" of the user's private temp folder
// (platform/Paths.h). The folder is 0700 and owned by the user, the socket
// 0600; each side checks its peer's credentials (SO_PEERCRED) before it
// reads anything, so only processes of the same user are served. A class
// name is found through the file "class-<hex of the upper-case UTF-8 name>"
// in the same folder, holding the window handle in decimal; the owner is
// then asked whether it still publishes the window. Handles carry the owner's
// process id in bits 32-63.
//
// One connection carries one request and its reply. All numbers are
// little-endian.
//
//   request, 48 bytes, then `size` bytes of data
//     0  u32  magic 0x4D575242 ("BRWM")
//     4  u16  version 1
//     6  u16  kind: 1 find (data = class name, UTF-16), 2 send
//     8  u64  window handle (find: 0)
//    16  u32  message number
//    20  u32  flags: bit 0 = the data is a WM_COPYDATA block
//    24  u64  wParam
//    32  u64  lParam (a plain number; WM_COPYDATA: dwData)
//    40  u32  size of the data in bytes (at most kWireMaxData)
//    44  u32  reserved, 0
//
//   reply, 24 bytes, then `size` bytes of data
//     0  u32  magic 0x4D575242
//     4  u16  version 1
//     6  u16  status: 0 delivered, 1 no such window, 2 refused request
//     8  i64  result (find: the handle, 0 when not published)
//    16  u32  size of the data: WM_COPYDATA: the receiver's block as it
//             stands after the call (written back into the sender's block)
//    20  u32  reserved, 0
#pragma once
#include <cstdint>

namespace brelo::wire {

constexpr std::uint32_t kWireMagic = 0x4D575242;
constexpr std::uint16_t kWireVersion = 1;
constexpr std::uint16_t kWireFind = 1;
constexpr std::uint16_t kWireSend = 2;
constexpr std::uint32_t kWireCopyData = 1;
constexpr std::uint16_t kWireDelivered = 0;
constexpr std::uint16_t kWireNoWindow = 1;
constexpr std::uint16_t kWireRefused = 2;
constexpr std::uint32_t kWireMaxData = 16u * 1024u * 1024u;
constexpr std::size_t kWireRequestSize = 48;
constexpr std::size_t kWireReplySize = 24;

}  // namespace brelo::wire
