// The module pages as the containers use them: a page opens its module's
// link when it is attached (or works on its container's shared link), hands
// its last echo header to the status window, and a setup page reads the
// module's data when its container attaches it. The pages' own controls and
// commands are built on these classes.
#pragma once
#include <QString>
#include <string>

#include "SubDlgBase.h"

namespace pendor {

class CModulePage : public CSubDlgBase {
public:
    // `openFailFormat` is the page's message for a link that cannot be
    // opened, with the module index and the result ("%X", "%08X").
    CModulePage(brelo::DialogTemplate t, QWidget* parent, const char16_t* openFailFormat);

    int Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) override;
    void GetLastEcho(std::uint8_t header[12]) override;
    // The container hides the page: forget the last echo, close the link.
    void Detach();

protected:
    const char16_t* m_openFailFormat;
};

class CSetupPage : public CModulePage {
public:
    using CModulePage::CModulePage;

    // What the container runs when it attaches the page on the setup tab.
    virtual void ReadAtAttach();
    // "Version": the module's firmware version.
    virtual void OnBnClickedVersion();
    // "Read Info.": the serial number (backup words 0 to 3).
    virtual void OnBnClickedReadInfo();

    const QString& VersionText() const { return m_strVersion; }
    const QString& SerialText() const { return m_strSerial; }
    std::int32_t LastResult() const { return m_nLastResult; }

protected:
    bool OnInitDialog() override;
    void ShowReadValues();

    QString m_strVersion;
    QString m_strSerial;
    std::int32_t m_nLastResult = 0;
};

class CTestPage : public CModulePage {
public:
    using CModulePage::CModulePage;

    // Stops the real-time echo and status timers and clears their check boxes.
    virtual void StopRealTime();
    // The multi-input hopper's test page restarts the real-time functions
    // whose boxes are set when its tab is shown again.
    virtual void ResumeRealTime() {}
};

// Laminator setup page: its container reads the laminator information and
// runs "Get Config" at attach.
class CDlgLaminator : public CSetupPage {
public:
    explicit CDlgLaminator(QWidget* parent);
    void ReadAtAttach() override;
    virtual void ReadLaminInfo();
    // "Get Config": the serial number and the configuration words.
    virtual void OnBnClickedGetConfig();
    const QString& LaminInfoText() const { return m_strLaminInfo; }

protected:
    QString m_strLaminInfo;
};

class CDlgDispenser : public CSetupPage {
public:
    explicit CDlgDispenser(QWidget* parent);
};
class CDlgDispenser_Test : public CTestPage {
public:
    explicit CDlgDispenser_Test(QWidget* parent);
};
class CDlgFlipper : public CSetupPage {
public:
    explicit CDlgFlipper(QWidget* parent);
};
class CDlgFlipper_Test : public CTestPage {
public:
    explicit CDlgFlipper_Test(QWidget* parent);
};
class CDlgLaminator_Test : public CTestPage {
public:
    explicit CDlgLaminator_Test(QWidget* parent);
};
class CDlgStacker : public CSetupPage {
public:
    explicit CDlgStacker(QWidget* parent);
};
class CDlgStacker_Test : public CTestPage {
public:
    explicit CDlgStacker_Test(QWidget* parent);
};
// The multi-input hopper's pages work on their container's link.
class CDlgMulti_Dispenser : public CSetupPage {
public:
    explicit CDlgMulti_Dispenser(QWidget* parent);
};
class CDlgMulti_Dispenser_Test : public CTestPage {
public:
    explicit CDlgMulti_Dispenser_Test(QWidget* parent);
};
class CDlgMulti_Dispenser_Diag : public CModulePage {
public:
    explicit CDlgMulti_Dispenser_Diag(QWidget* parent);
    void StartRefresh() { SetTimer(TimerId(), 200); }
    void StopRefresh() { KillTimer(TimerId()); }
    static unsigned TimerId();
};

// Page size in dialog units (the container's display area).
inline constexpr int kPageCx = 480;
inline constexpr int kPageCy = 262;

}  // namespace pendor
