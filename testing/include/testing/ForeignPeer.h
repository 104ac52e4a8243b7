// Acting as another user towards a local socket (tests run as root only).
#pragma once
#include <string>
#include <vector>

namespace brelo::testing {

enum class ForeignResult { NoReply, Replied, ConnectFailed, CannotSwitchUser };

// Opens the folders and the socket for everyone for the duration of the
// call, then, in a child process running as `uid`, connects to the socket,
// writes `request` and waits (bounded) for any reply byte. The modes are
// restored afterwards.
ForeignResult SendAsOtherUser(unsigned uid, const std::vector<std::string>& folders, const std::string& socketPath,
                              const std::string& request);

}  // namespace brelo::testing
