// The module firmware download dialog: the user picks a ".bin" file that
// carries the marker text of the module's kind; the module is switched to
// its boot loader, the file is written in blocks of 2048 bytes at their
// file offsets and the module is switched back to its application.
#pragma once
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "SubDlgBase.h"

namespace pendor {

class CDlgFirmDown : public CSubDlgBase {
public:
    explicit CDlgFirmDown(QWidget* parent);

    // With a shared link the dialog works on it; else it opens its own.
    int Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) override;

    void OnBrowse();
    void OnDownload();
    void OnReboot();

    // The marker text of a module type ("Erorr wrong file" for others).
    static std::string MarkerFor(int moduleType, int hopperFirmware);
    // The marker anywhere in the bytes, letters compared without case; a
    // file no longer than the marker never holds it.
    static bool ContainsMarker(const std::vector<std::uint8_t>& data, const std::string& marker);
    // Whether an image is accepted for `marker`: the multi-hopper
    // controller's image needs no marker.
    static bool Accepts(const std::vector<std::uint8_t>& data, const std::string& marker);

    const std::string& Marker() const { return m_marker; }
    // What the last download did: blocks written, the failed block's
    // offset and code (-1 and 0 when none failed).
    int BlocksWritten() const { return m_nBlocks; }
    std::int64_t FailedOffset() const { return m_nFailedOffset; }

    std::int32_t m_nHopperFirmware = 0;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnCancel() override;
    CQelm& Active();
    void CloseOwnLink();

    std::string m_marker;
    int m_nBlocks = 0;
    std::int64_t m_nFailedOffset = -1;
};

// Reads a whole file; false when it cannot be opened or read completely.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data);

}  // namespace pendor
