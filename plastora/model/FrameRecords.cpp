// Reading and writing the framed records at the head of a design file: the
// tag and length common to each, the signature, version and printer frames.
#include "model/FrameRecords.h"

#include <cstring>

#include "platform/Archive.h"

// Moves each frame through the archive in two steps: the base Serialize handles the 8-byte header,
// then the derived Serialize handles the payload, which is skipped when the header failed. Loading
// accepts whatever tag it finds; the signature frame's IsValid compares it afterwards.
_tagFrame::_tagFrame(const char* tag) { std::memcpy(m_tag, tag, 3); }

int _tagFrame::GetTag() const { return TagOf(m_tag); }

bool _tagFrame::Serialize(brelo::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteBytes(m_tag, 3);
        ar.WriteU8(m_flag);
        ar.WriteI32(m_length);
        return ar.Ok();
    }
    // The header goes into locals first, so a truncated one leaves the frame's members unchanged.
    char tag[3];
    if (!ar.ReadBytes(tag, 3)) return false;
    const uint8_t flag = ar.ReadU8();
    const int32_t length = ar.ReadI32();
    if (!ar.Ok()) return false;
    std::memcpy(m_tag, tag, 3);
    m_flag = flag;
    m_length = length;
    return true;
}

bool _tagFrameSignature::Serialize(brelo::Archive& ar) {
    if (!_tagFrame::Serialize(ar)) return false;
    ar.Field(m_value);
    return ar.Ok();
}

bool _tagFrameVersion::Serialize(brelo::Archive& ar) {
    if (!_tagFrame::Serialize(ar)) return false;
    ar.Field(m_major);
    ar.Field(m_minor);
    ar.Field(m_build);
    return ar.Ok();
}

bool _tagFramePrinter::Serialize(brelo::Archive& ar) {
    if (ar.IsStoring()) {
        // Recomputed from the block size, so a length left by an earlier load is never stored.
        m_length = m_blockSize + kFrameLengthBias;
        if (!_tagFrame::Serialize(ar)) return false;
        ar.WriteBytes(m_block, static_cast<std::size_t>(m_blockSize));
        return ar.Ok();
    }
    if (!_tagFrame::Serialize(ar)) return false;
    // Testing the lower bound first keeps the subtraction from overflowing on a negative length.
    if (m_length < kFrameLengthBias || m_length - kFrameLengthBias > m_blockSize || !m_block) {
        ar.Fail("printer frame does not fit its block");
        return false;
    }
    return ar.ReadBytes(m_block, static_cast<std::size_t>(m_length - kFrameLengthBias));
}
