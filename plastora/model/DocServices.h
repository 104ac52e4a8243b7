// The design document's globals that the object model reads: the format
// version that gates every serial form, the printing resolution, the panel
// polarities of the design view and the text size unit. The document sets
// them; the object model only reads them (and tests set them directly).
#pragma once
#include <cstdint>

struct FormatVersion {
    uint8_t major = 1;
    uint8_t minor = 0;
    uint16_t build = 31;
};

// The program's own design format version, used while storing.
inline constexpr FormatVersion kProgramFormatVersion{1, 0, 31};

// The version of the design being stored or loaded.
extern FormatVersion DocFormatVersion;

// True when DocFormatVersion is at least 1.0.build.
bool DocVersionAtLeast(int build);

// Printing resolution of the document in dots per inch (300 or 600).
extern int32_t DocumentResolution;

// Panel polarities of the design view: while a switch is 0 the renderings on
// its layer are inverted. The overlay switch starts at 0, the fluorescent at 1.
extern int32_t OverlayPolarity;
extern int32_t FluorescentPolarity;

struct DocDevBlock;

// The document's printer-setup manager; the object model uses its text size
// unit: 96 units per inch, or 72 after SetHighDPI(true). The design
// document defines the rest (the installed setup block and the printer's
// properties it settles).
class CDocDevManager {
public:
    static void SetHighDPI(bool on);
    static int TextSizeUnit();
    // 1 when font sizes use 72 units per inch.
    static int IsHighDPI() { return TextSizeUnit() != 96 ? 1 : 0; }

    CDocDevManager();
    ~CDocDevManager();
    CDocDevManager(const CDocDevManager&) = delete;
    CDocDevManager& operator=(const CDocDevManager&) = delete;
    // Takes the given block as the manager's (not owned afterwards).
    void SetDevModeRecord(DocDevBlock* block);
    void GetDocDev(DocDevBlock* out) const;
    void SetDocDev(DocDevBlock block);
    void SetHDPI(int flag);
    void SetDPI();
    DocDevBlock* Block() const { return m_block; }

    DocDevBlock* m_block = nullptr;
    bool m_ownsBlock = false;
    int isTSize = 0;
    int isHDPI = 0;
};
