// The barcode object: a symbol of one of seventeen symbologies drawn in its
// frame at any of four quarter turns, with an optional human-readable line
// under linear symbols.
#pragma once
#include <memory>
#include <string>

#include "model/BarcodeSymbols.h"
#include "model/BarcodeTable.h"
#include "model/CGBase.h"

struct _tagGBarProp {
    uint64_t m_code = BarcodeCode::Code39_12;  // 0: nothing is drawn
    int32_t m_size = 12;                       // points
    uint32_t m_options = 0;                    // bit 0 text, bit 1 size by frame, 24-27 / 28-31 Codabar start / stop
    int16_t m_option1 = -1;
    int16_t m_option2 = 0;
    uint32_t m_barColor = 0;
    int32_t m_fieldIndex = -1;
    int32_t m_dataLength = 0;
    std::unique_ptr<char16_t[]> m_data;        // data length + 1 units, terminated
    char16_t m_zipCode[100] = {};              // MaxiCode primary message
};

// Record tail behind the 70-byte base: 32 bytes, then data and zip code.
inline constexpr int kBarRecordFixedSize = kElementRecordBaseSize + 32;
// Stored data must be shorter than this.
inline constexpr int kBarDataCapacity = 4096;

class CGBar : public CGBase, public _tagGBarProp {
public:
    CGBar();
    ~CGBar() override;

    int HitTest(int x, int y) override;
    int WriteRecord(void* buffer, int size) const override;
    int ReadRecord(const void* buffer, int size) override;
    void Draw(QPainter* dc) override;
    void RefreshFromField() override;
    bool Serialize(brelo::Archive& ar) override;
    void CopyFrom(const CGBase& other) override;
    void CopyPropsByMask(const CGBase& src, const PropMask& mask) override;
    void SwapPropsByMask(CGBase& other, const PropMask& mask) override;
    void SwapPropsByMaskRefresh(CGBase& other, const PropMask& mask) override;
    bool HasContent() const override { return m_dataLength != 0; }
    int GetFieldIndex() const override { return m_fieldIndex; }
    void FreeContent() override;

    const char16_t* GetSymbologyName() const { return BarcodeCodeToName(m_code); }
    uint32_t GetBarColor(QPainter* dc) const;
    // Largest size 2..255 whose symbol fits the frame (1 when none does).
    int FitSizeToFrame(const std::u16string& data) const;
    // Cuts EAN-13 data to 12 and EAN-8 data to 8 characters, in the object
    // and in `local`.
    void LimitEanData(std::u16string& local);
    void DrawBarcodeText(QPainter* dc, const RectRecord& frame, int size, int rotation, const std::u16string& text);
    int GetTextReserve(QPainter* dc, int size) const;

    void SetData(const std::u16string& data);
    std::u16string GetData() const;
    void SetZipCode(const std::u16string& zip);
    std::u16string GetZipCode() const;

    // Drawing state of the last draw: slot table and symbol rectangle.
    const BarDrawState& DrawState() const { return m_state; }

private:
    void PaintShapes(QPainter* dc, const std::vector<BarShape>& shapes) const;
    BarDrawState m_state;
};
