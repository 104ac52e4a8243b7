// The framed records at the head of a design file: the signature frame
// ("CBD", payload byte 0), the version frame (the format version triple)
// and the printer frame (the design's printer setup block). Each frame is a
// 3-byte tag, a flag byte 0 and a length that counts the payload plus 12.
#pragma once
#include <cstddef>
#include <cstdint>

namespace brelo {
class Archive;
}

inline constexpr int kFrameLengthBias = 12;
inline constexpr int kDocDevBlockSize = 25672;

struct _tagFrame {
    char m_tag[3];
    uint8_t m_flag = 0;
    int32_t m_length = kFrameLengthBias;

    explicit _tagFrame(const char* tag);
    virtual ~_tagFrame() = default;
    // Stores or loads the 8-byte header; false when the archive failed.
    virtual bool Serialize(brelo::Archive& ar);
    // The tag as a 24-bit number, first character in the low byte.
    int GetTag() const;
    static constexpr int TagOf(const char* t) {
        return uint8_t(t[0]) | (uint8_t(t[1]) << 8) | (uint8_t(t[2]) << 16);
    }
};

struct _tagFrameSignature : _tagFrame {
    uint8_t m_value = 0;
    _tagFrameSignature() : _tagFrame("CBD") { m_length = kFrameLengthBias + 1; }
    bool Serialize(brelo::Archive& ar) override;
    // The tag is "CBD" and the payload byte 0.
    bool IsValid() const { return GetTag() == TagOf("CBD") && m_value == 0; }
};

struct _tagVer {
    uint8_t m_major = 1;
    uint8_t m_minor = 0;
    uint16_t m_build = 31;
};

struct _tagFrameVersion : _tagFrame, _tagVer {
    _tagFrameVersion() : _tagFrame("VER") { m_length = kFrameLengthBias + 4; }
    bool Serialize(brelo::Archive& ar) override;
};

// Points at the caller's block: written from it, or read into it. A frame
// whose payload would not fit the block (or whose length is below 12) is
// refused and nothing is read into the block.
struct _tagFramePrinter : _tagFrame {
    int32_t m_blockSize;
    uint8_t* m_block;
    _tagFramePrinter(uint8_t* block, int32_t blockSize)
        : _tagFrame("PRN"), m_blockSize(blockSize), m_block(block) {
        m_length = blockSize + kFrameLengthBias;
    }
    bool Serialize(brelo::Archive& ar) override;
    // Payload bytes read or written.
    int32_t PayloadSize() const { return m_length - kFrameLengthBias; }
};
