// The card-file plug-in's steps: the reader's frames built and named for
// the log, the key loaded, fields written into the application's data
// file, and ranges or the UID read back.
#include "OstrelSteps.h"

#include <algorithm>

#include "platform/Text.h"

namespace ostrel {

using brelo::plugin::HexLower;

namespace {
// The card application the plug-in works in, as the SELECT frame spells it.
const Bytes kApplication = {0x00, 0x00, 0x01};
// The WRITE frame's length byte counts 11 bytes besides the data.
constexpr int kMaxWriteLength = 0xFF - 0x0B;

bool HexDigit(char16_t c, std::uint8_t& v) {
    if (c >= u'0' && c <= u'9') v = static_cast<std::uint8_t>(c - u'0');
    else if (c >= u'A' && c <= u'F') v = static_cast<std::uint8_t>(c - u'A' + 10);
    else if (c >= u'a' && c <= u'f') v = static_cast<std::uint8_t>(c - u'a' + 10);
    else return false;
    return true;
}
}  // namespace

Bytes BuildFrame(int command, const FrameParams& p) {
    switch (command) {
    case kFindCard: return {0xFE, 0x4C, 0xFE, 0xFE, 0x00, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00};
    case kSelectApp: {
        Bytes f = {0xFE, 0x3A, 0xFE, 0xFE, 0x07, 0x02, 0x00, 0x04, 0x5A};
        f.insert(f.end(), kApplication.begin(), kApplication.end());
        f.push_back(0x00);
        return f;
    }
    case kAuthenticate: {
        Bytes f = {0xFE, 0x3A, 0xFE, 0xFE, 0x12, p.keyNo};
        f.insert(f.end(), p.key.begin(), p.key.end());
        f.resize(24, 0x00);
        return f;
    }
    case kCreateFile:  // a standard data file of 80 bytes with free access
        return {0xFE, 0x3A, 0xFE, 0xFE, 0x0B, 0x02, 0x00, 0x08, 0xCD, p.file, 0x00, 0xEE, 0xEE, 0x50, 0x00, 0x00, 0x00};
    case kRead:
        return {0xFE, 0x3A, 0xFE, 0xFE, 0x0B, 0x02, 0x00, 0x08, 0xBD, p.file, p.offset, 0x00, 0x00, p.length, 0x00, 0x00,
                0x00};
    case kWrite: {
        Bytes f = {0xFE, 0x3A, 0xFE, 0xFE, static_cast<std::uint8_t>(p.length + 0x0B), 0x02, 0x00, 0x08, 0x3D,
                   p.file, p.offset, 0x00, 0x00, p.length, 0x00, 0x00};
        f.insert(f.end(), p.data.begin(), p.data.end());
        f.push_back(0x00);
        return f;
    }
    default: return {};
    }
}

const char16_t* CommandName(int command) {
    switch (command) {
    case kFindCard: return u"DUALI_CMD_FINDCARD";
    case kSelectApp: return u"DUALI_CMD_SELECTAPP";
    case kAuthenticate: return u"DUALI_CMD_AUTHENTICATION";
    case kCreateFile: return u"DUALI_CMD_CREATEFILE";
    case kRead: return u"DUALI_CMD_READ";
    case kWrite: return u"DUALI_CMD_WRITE";
    default: return u"";
    }
}

std::u16string LoggedFrame(int command, const Bytes& frame) {
    std::u16string text = HexLower(frame);
    if (command == kAuthenticate && frame.size() >= 22) {
        // The key number and the key never reach the log.
        for (std::size_t i = 5; i < 22; ++i) text.replace(2 * i, 2, u"**");
    }
    return text;
}

bool Completed(const Bytes& r) { return r.size() >= 2 && r[r.size() - 2] == 0x90 && r[r.size() - 1] == 0x00; }

bool CardAccepted(const Bytes& r) { return Completed(r) && r.size() >= 4 && r[1] == 0x00; }

Bytes ReadValue(const Bytes& r) {
    Bytes v(16, 0);
    if (r.size() > 4) std::copy_n(r.begin() + 2, std::min<std::size_t>(16, r.size() - 4), v.begin());
    return v;
}

Ostrel::Ostrel() : WorkerPlugin(152) {}

Ostrel::~Ostrel() { Shutdown(); }

void Ostrel::ChooseReader(std::u16string_view name) {
    duali_ = name.find(u"DUALi") != std::u16string_view::npos || name.find(u"DE-ABCM") != std::u16string_view::npos;
}

bool Ostrel::Send(int command, const FrameParams& p) {
    const Bytes frame = BuildFrame(command, p);
    log_.Write(std::u16string(u"[CMD ] => ") + CommandName(command));
    log_.Write(u"[SEND] => " + LoggedFrame(command, frame));
    if (!Transmit(1, frame, reply_)) return false;
    log_.Write(u"[RECV] => " + HexLower(reply_));
    return Completed(reply_);
}

bool Ostrel::LoadKey(FrameParams& p) const {
    p.keyNo = static_cast<std::uint8_t>(brelo::U16ToInt(Value(u"Desfire", u"KeyNo")) & 0xFF);
    if (Value(u"Desfire", u"KeyNo").empty()) p.keyNo = 1;
    std::u16string digits;
    for (char16_t c : Value(u"Desfire", u"Key", 128))
        if (c != u' ' && c != u'\t') digits.push_back(c);
    p.key.assign(16, 0);
    if (digits.empty()) return true;
    if (digits.size() != 32) return false;
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint8_t hi, lo;
        if (!HexDigit(digits[2 * i], hi) || !HexDigit(digits[2 * i + 1], lo)) return false;
        p.key[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return true;
}

FrameParams Ostrel::SectionParams(const std::u16string& section) const {
    FrameParams p;
    p.file = static_cast<std::uint8_t>(brelo::U16ToInt(Value(section, u"Fileno")) & 0xFF);
    p.offset = static_cast<std::uint8_t>(brelo::U16ToInt(Value(section, u"Offset")) & 0xFF);
    p.length = static_cast<std::uint8_t>(brelo::U16ToInt(Value(section, u"Size")) & 0xFF);
    return p;
}

std::int32_t Ostrel::Prepare() {
    if (!duali_) return 0;
    FrameParams p;
    if (!LoadKey(p)) return brelo::plugin::kRunNotPrepared;
    if (Send(kFindCard, p) && Send(kSelectApp, p) && CardAccepted(reply_) && Send(kAuthenticate, p) &&
        CardAccepted(reply_))
        return 0;
    return brelo::plugin::kRunNotPrepared;
}

bool Ostrel::WriteFile(FrameParams p, const Bytes& field) {
    p.data = field;
    p.data.resize(p.length, 0);
    if (!Send(kWrite, p)) return false;
    const auto status = std::find_if(reply_.begin(), reply_.end(), [](std::uint8_t b) { return b != 0x00 && b != 0x90; });
    if (status != reply_.end() && *status == 0xF0) {
        // The file does not exist yet: make it, then write again.
        if (!Send(kCreateFile, p) || !CardAccepted(reply_)) return false;
        if (!Send(kWrite, p) || !CardAccepted(reply_)) return false;
    } else if (!CardAccepted(reply_)) {
        return false;
    }
    return Send(kRead, p) && CardAccepted(reply_);
}

bool Ostrel::WriteSection(const std::u16string& section) {
    if (!duali_) return true;
    const brelo::plugin::InputField* field = Input().FindByPrefix(CurrentField());
    if (field == nullptr) return false;
    const FrameParams p = SectionParams(section);
    if (p.length > kMaxWriteLength || field->data.size() > p.length) return false;
    return WriteFile(p, field->data);
}

bool Ostrel::ReadBlockSection(const std::u16string& section) {
    if (!duali_) return true;
    FrameParams p = SectionParams(section);
    if (!LoadKey(p)) return false;
    if (Send(kFindCard, p) && Send(kSelectApp, p)) Send(kAuthenticate, p);
    if (!Send(kRead, p) || !CardAccepted(reply_)) return false;
    AppendOutput(CurrentField(), brelo::plugin::KindOfType(Value(section, u"Type", 10)), ReadValue(reply_));
    return true;
}

void Ostrel::ReadUidSection(const std::u16string&) {
    Bytes uid;
    if (duali_ && Send(kFindCard, FrameParams()) && reply_.size() > 11) uid.assign(reply_.begin() + 9, reply_.end() - 2);
    UidOutput(uid);
}

}  // namespace ostrel
