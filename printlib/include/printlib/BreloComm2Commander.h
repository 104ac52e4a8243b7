// Binder of one loaded instance of BreloComm2. The frame is that of
// CBreloCommander; missing required entries are reported to the user in one
// message box, and nothing goes to the debug output.
#pragma once
#include <string>
#include <string_view>

#include "printlib/BinderFrame.h"
#include "printlib/BreloComm2Entries.h"

class CBreloComm2Commander : public brelo::printlib::BinderFrame {
public:
    CBreloComm2Commander() = default;
    ~CBreloComm2Commander() { Unload(); }

    bool Load(std::u16string_view path);
    bool Load(const std::string& path);
    void Unload();

    BRELO_COMM2_ENTRIES(BRELO_DECLARE_FORWARDER)

    BRELO_COMM2_ENTRIES(BRELO_DECLARE_MEMBER)

private:
    void ClearEntries();
};
