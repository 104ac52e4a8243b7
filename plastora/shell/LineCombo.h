// Owner-drawn combo boxes whose items draw themselves, and the line-style
// list of the object property page: index i is pen style i (solid, dash,
// dot, dash-dot, dash-dot-dot).
#pragma once
#include <QComboBox>
#include <QRect>
#include <memory>
#include <vector>

class QPainter;

// Item states of the drawing calls.
enum : unsigned {
    ODS_SELECTED = 0x0001,
    ODS_DISABLED = 0x0004,
    ODS_FOCUS = 0x0010,
    ODS_COMBOBOXEDIT = 0x1000,
};

struct CComboItem {
    int m_nKind = 0;  // 2: a line in a pen style
    char16_t m_szText[256] = {};
    int m_nValue = 0;

    CComboItem() { ++s_live; }
    ~CComboItem() { --s_live; }
    CComboItem(const CComboItem&) = delete;
    CComboItem& operator=(const CComboItem&) = delete;

    void Draw(QPainter& p, unsigned state, const QRect& rect, const QWidget* widget) const;
    static int LiveCount() { return s_live; }

private:
    static inline int s_live = 0;
};

class CCustomCombo : public QComboBox {
public:
    explicit CCustomCombo(QWidget* parent = nullptr);
    ~CCustomCombo() override;

    // Adds an item whose record the combo owns from now on.
    void AddItem(CComboItem* item);
    // Removes every item and frees their records.
    void ResetContent();
    const CComboItem* ItemRecord(int index) const;
    bool OwnsItems() const { return m_bOwnsItems; }

    // Draws item `index` (-1: none) in `rect` with the given states.
    void DrawItem(QPainter& p, int index, unsigned state, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_bOwnsItems = false;
    std::vector<std::unique_ptr<CComboItem>> records_;
};

class CLineCombo : public CCustomCombo {
public:
    explicit CLineCombo(QWidget* parent = nullptr);
    // Fills the list with the five line styles.
    void PreSubclassWindow() { FillStyles(); }
    void FillStyles();
};
