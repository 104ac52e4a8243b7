// The indicator button of the test pages: drawn green with dark green text
// while its font is bold (the bit it shows is set), grey with red text
// otherwise.
#pragma once
#include <QColor>
#include <QPushButton>

namespace pendor {

class CTestButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    static constexpr QColor kActiveFill{145, 227, 166};
    static constexpr QColor kIdleFill{224, 224, 224};
    static constexpr QColor kFrame{208, 208, 208};
    static constexpr QColor kActiveText{17, 70, 31};
    static constexpr QColor kIdleText{200, 0, 0};

    bool IsActive() const;
    // Shows a bit: the dialog font, or its highlight form (italic,
    // underlined, weight 700).
    void SetActive(bool on);

protected:
    void paintEvent(QPaintEvent* ev) override;
};

}  // namespace pendor
