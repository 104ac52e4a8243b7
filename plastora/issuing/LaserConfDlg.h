// The laser set-up dialog: shows and changes what the printer's laser
// engraving unit keeps in itself (resolution, marking power and speeds,
// the position of its marking field, the correction of its two galvo
// mirrors), reads and writes it through the program-wide BreloCommP binding
// and saves the position and galvo correction into the galvo controller's
// settings file when it closes.
#pragma once
#include <QString>
#include <array>
#include <cstdint>

#include "framework/Dialog.h"

// A decimal text times 10^digits, truncated toward zero, read as a C
// library reads a number: leading blanks, a sign, digits, one point; what
// follows is ignored, no digits give 0.
std::int64_t ScaledDecimal(const QString& text, int digits);

class CLaserConfDlg : public brelo::Dialog {
public:
    explicit CLaserConfDlg(QWidget* parent = nullptr);

    // Handlers, reached by the buttons and by tests.
    void LoadSettings(bool defaults);
    void OnDpiChange();
    void OnPowerLevelChange();
    void Store();
    void CancelLaser();
    int CheckLaserStatus();
    void WriteINI();

    // The blocks as the dialog holds them.
    std::array<std::int32_t, 4> m_pos{}, m_posDef{};
    std::array<std::int32_t, 17> m_power{}, m_powerDef{};
    std::array<std::int32_t, 11> m_galvo{}, m_galvoDef{};
    int m_nSetupVersion = 1;
    int m_nDpi = 0;      // 0: 600 dpi, 1: 1200 dpi shown
    int m_nPrevDpi = 0;  // the resolution shown before the last change
    QString m_deviceName;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { CancelLaser(); }
    bool OnCommand(int id, int code) override;

private:
    void ShowPosition(const std::array<std::int32_t, 4>& pos);
    void ShowGalvo(const std::array<std::int32_t, 11>& galvo);
    void ShowPower(const std::array<std::int32_t, 17>& power, int dpi);
    void TakeShownPower(std::array<std::int32_t, 17>& power, int dpi) const;
    void EnableGalvo(bool enable);
};
