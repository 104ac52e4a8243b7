// Lumark's controller state and command handling: one instance per process,
// used only on the thread that owns the command window (the marking call
// itself runs on a worker thread).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "LumarkRecords.h"
#include "framework/Messages.h"
#include "markezd/MarkEzdApi.h"
#include "platform/DynLib.h"
#include "platform/Format.h"

namespace lumark {

// One line on the debugger output: "MM.DD-hh:mm:ss.mmm " + text + "\n",
// at most 1024 UTF-16 units in all.
void LogLineText(const std::u16string& text);
template <typename... Args>
void LogLine(std::u16string_view format, const Args&... args) {
    LogLineText(brelo::Format(format, args...));
}

// The controller library, bound by name.
struct MarkEzd {
#define LUMARK_ENTRY(n) n##_t* n = nullptr;
    MARKEZD_ENTRIES(LUMARK_ENTRY)
#undef LUMARK_ENTRY
    brelo::DynLib lib;
    // Loads the library and binds all entries; false (nothing bound) when it
    // does not load or one entry is missing.
    bool Bind(const std::string& path);
    void Unbind();
};

struct PenEntry {
    std::int32_t resolution = 0;
    double level1 = 0;
    double level2 = 0;
};

// Layout object as copied for one command: the fixed fields in place and
// its strings taken out of the record.
struct LayoutObject {
    std::uint8_t head[kLayoutObjectSize] = {};
    std::u16string path;        // picture
    std::u16string text;        // text
    std::u16string face;        // text
    std::u16string symbology;   // barcode
    std::u16string data;        // barcode
    std::int32_t I32(std::size_t off) const { return ObjI32(head, off); }
    std::uint32_t U32(std::size_t off) const { return ObjU32(head, off); }
    std::int16_t I16(std::size_t off) const { return ObjI16(head, off); }
    std::uint16_t U16(std::size_t off) const { return ObjU16(head, off); }
    std::uint8_t U8(std::size_t off) const { return head[off]; }
};

// Copies the object out of a command record; false when one of its strings
// has no terminator in its field or is longer than the command accepts.
bool CopyLayoutObject(const std::uint8_t* record, LayoutObject& out);

enum Counter { kCntRect, kCntRoundRect, kCntCircle, kCntLine, kCntFile, kCntText, kCntBarcode, kCounters };

// The name of the shared block of a user's Lumark: the fixed name followed
// by the user id.
std::string ShareNameFor(unsigned user);

class CLumark {
public:
    CLumark();
    ~CLumark();

    // The window procedure's part for WM_COPYDATA: checks and copies the
    // record, runs the command, writes the record (with its result) back.
    std::intptr_t OnCopyData(const brelo::COPYDATASTRUCT* cds);
    // Runs one command on a record; returns the result, also stored in it.
    std::int32_t Dispatch(RQX_REQUEST& r);

    void SetCommandWindow(brelo::HWND hwnd) { window_ = hwnd; }
    brelo::HWND CommandWindow() const { return window_; }

    // Shared block (POSIX shared memory with the block's layout).
    int Init(brelo::HWND hwnd);
    int Uninit();

    // Connection.
    std::int32_t ConnectController(const std::u16string& folder, brelo::HWND hwnd);
    std::int32_t DisconnectController();
    bool Connected() const { return connected_; }
    void CloseAtExit();

    // Commands.
    std::int32_t ClearLayout();
    std::int32_t SetPen(const RQX_REQUEST& r);
    std::int32_t SetLayerPens(const RQX_REQUEST& r);
    std::int32_t SetCardOrientation(std::int32_t angle);
    std::int32_t Laser(RQX_REQUEST& r);
    std::int32_t SaveEntLib(RQX_REQUEST& r);
    std::int32_t GetExeVersion();
    std::int32_t Preempt(const RQX_REQUEST& r);
    std::int32_t Release(const RQX_REQUEST& r);
    void RefreshLease();

    // Layout objects.
    std::int32_t AddObjectCommand(const RQX_REQUEST& r);
    std::int32_t AddLayoutObject(const LayoutObject& o, bool penGiven, std::int32_t pen);
    std::int32_t SetPenHatch(std::int32_t pen);

    // Coordinates.
    double LayoutToCardX(double v) const;
    double LayoutToCardY(double v) const;
    double LayoutToCardW(double v) const;
    double LayoutToCardH(double v) const;
    double CardToLayoutX(double v) const;
    double CardToLayoutY(double v) const;

    // Placement.
    std::int32_t TurnAllEntities(std::int32_t selector);
    std::int32_t RotateAllEntities(std::int32_t angle);
    std::int32_t GetEntityCentre(const std::u16string& name, double& cx, double& cy);
    std::int32_t RotateEntityAboutCentre(const std::u16string& name, double a);
    std::int32_t MoveEntityTo(const std::u16string& name, bool useLowerEdge, double x, double y);
    std::int32_t CheckForbiddenArea(std::u16string& name, double box[4]);

    // Kinds.
    std::int32_t AddPicture(const LayoutObject& o, bool penGiven, std::int32_t pen);
    std::int32_t AddTiltedPicture(const LayoutObject& o, bool penGiven, std::int32_t pen);
    std::int32_t AddBarcode(const LayoutObject& o, bool penGiven, std::int32_t pen);
    std::int32_t AddText(const LayoutObject& o, bool penGiven, std::int32_t pen);

    std::u16string EntityName(Counter c) const;
    void CountUp(Counter c) { ++counters_[c]; }

    // State, readable by tests.
    MarkEzd ezd;
    std::array<PenEntry, 256> pens{};
    std::array<std::int32_t, kCounters> counters_{};
    std::vector<std::u16string> exempt;  // at most 1023 names
    std::int32_t pointScale = 96;
    std::uint8_t pictureResolutionFlag = 0;
    std::int32_t placementMode = 0;
    double cardWpx = 1012, cardHpx = 636, cardWmm = 86, cardHmm = 54;
    std::uint32_t leaseOwner[2] = {0, 0};
    std::uint32_t leaseTime = 0;
    std::string pictureFolder;  // with trailing '/'
    bool marking = false;

private:
    void MakeTempImageFolder(const std::u16string& folder);

    bool connected_ = false;
    brelo::HWND window_ = nullptr;
    brelo::HWND ownerWindow_ = nullptr;
    int shmFd_ = -1;
    std::string shmName_;
    void* view_ = nullptr;
};

// Lumark's data folder (<root>/lumark/), where entity files may be written.
std::string DataFolder();

}  // namespace lumark
