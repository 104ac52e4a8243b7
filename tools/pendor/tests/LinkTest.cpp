/*
 * Tests the serial link from the bottom up: the byte queue, the building and parsing of frames,
 * and then CComm with ReceiveFrame and SendFrame over a pseudo-terminal. In the link tests the
 * pseudo-terminal plays the device. Bytes written to it are picked up by the link's reader thread,
 * land in m_Queue and are taken out there by ReceiveFrame. The pseudo-terminal must exist before
 * the link opens the port of the same number.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>

#include "PtyPort.h"
#include "QlmComm.h"
#include "QlmPacket.h"
#include "platform/Clock.h"
#include "testing/TempDir.h"

namespace pendor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Consecutive values make a lost or misplaced byte visible. They wrap after 255, so Seq(250, 10)
// ends with 0, 1, 2, 3.
Bytes Seq(int from, int n) {
    Bytes b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((from + i) & 0xFF);
    return b;
}

// ---- ring buffer ---------------------------------------------------------

TEST(CQueue, RingCases) {
    // The byte values count on over all puts of a case, so an expected first byte is the number of
    // bytes put before it, modulo 256.
    struct Step {
        char op;     // 'P' put n bytes (counting on from the last), 'G' get n, 'K' peek n
        int n;
        int expectCount;   // count afterwards
        int expectFirst;   // first byte value returned by G/K (-1: none)
        int expectTaken;   // bytes returned by G/K
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Of 5000 bytes the first 904 are lost, and 904 & 0xFF is 136. In the wrapping case 3990 of
    // 4000 bytes are taken and 200 more run past 4096; 10 + 200 = 210 remain, and the first is
    // 3990 & 0xFF = 150.
    const Case cases[] = {
        {"5000 bytes into an empty queue keep the last 4096", {{'P', 5000, 4096, -1, 0}, {'K', 4096, 4096, 904 & 0xFF, 4096}}},
        {"appending to a full queue drops the oldest",
         {{'P', 4096, 4096, -1, 0}, {'P', 10, 4096, -1, 0}, {'G', 4096, 0, 10, 4096}}},
        {"a get that empties the queue; a get on an empty one",
         {{'P', 3, 3, -1, 0}, {'G', 10, 0, 0, 3}, {'G', 10, 0, -1, 0}, {'P', 2, 2, -1, 0}, {'K', 2, 2, 3, 2}}},
        {"peek then get of the same size give the same bytes", {{'P', 7, 7, -1, 0}, {'K', 5, 7, 0, 5}, {'G', 5, 2, 0, 5}}},
        {"data wrapping the end comes out contiguous",
         {{'P', 4000, 4000, -1, 0}, {'G', 3990, 10, 0, 3990}, {'P', 200, 210, -1, 0}, {'K', 210, 210, 3990 & 0xFF, 210},
          {'G', 210, 0, 3990 & 0xFF, 210}}},
    };
    for (const auto& c : cases) {
        CQueue q;
        int next = 0;
        for (const auto& s : c.steps) {
            if (s.op == 'P') {
                Bytes b = Seq(next, s.n);
                q.Put(b.data(), s.n);
                next += s.n;
            } else {
                // One byte longer than the request and filled with 0xEE, so that a write behind
                // the returned bytes shows up in the check of out[got].
                Bytes out(static_cast<std::size_t>(s.n) + 1, 0xEE);
                // Get takes the count first, Peek takes the buffer first.
                const int got = s.op == 'G' ? q.Get(s.n, out.data()) : q.Peek(out.data(), s.n);
                EXPECT_EQ(got, s.expectTaken) << c.name;
                if (s.expectFirst >= 0 && got > 0) {
                    EXPECT_EQ(out[0], s.expectFirst) << c.name;
                }
                // Returned bytes are consecutive, oldest first.
                for (int i = 1; i < got; ++i)
                    ASSERT_EQ(out[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(out[0] + i)) << c.name;
                EXPECT_EQ(out[static_cast<std::size_t>(got)], 0xEE) << c.name;
            }
            EXPECT_EQ(q.Count(), s.expectCount) << c.name;
        }
    }
}

// ---- frames --------------------------------------------------------------

TEST(CPacket, ExampleFramesAndTheCheckValue) {
    // Built by hand: header bytes, then the CRC high byte first.
    const Bytes echoAny = {0x53, 0x01, 0xFF, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x4C, 0x7B};
    const Bytes statusHopper = {0x53, 0x01, 0x10, 0x80, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x3E};
    // The two address arguments end up in one byte of the frame: 0xF0 and 0x0F give the 0xFF of
    // the first example.
    CEchoPacket echo(0xF0, 0x0F);
    EXPECT_EQ(Bytes(echo.Frame(), echo.Frame() + echo.Length()), echoAny);
    CStatusPacket status(0x10, 0);
    EXPECT_EQ(Bytes(status.Frame(), status.Frame() + status.Length()), statusHopper);

    // CalcCRC gets the finished frame, with the check value already in bytes 10 and 11, and has to
    // return that same value. FrameLength counts the header too, so a frame without payload has
    // 12, and a null pointer gives 0.
    EXPECT_EQ(CPacket::CalcCRC(echoAny.data()), 0x4C7B);
    EXPECT_EQ(CPacket::FrameLength(echoAny.data()), 12);
    EXPECT_EQ(CPacket::FrameLength(nullptr), 0);
}

// Bytes 2 to 9 are the address, the flags, two reserved bytes, the command, its parameter and the
// payload length, high byte first.
TEST(CPacket, RequestLayouts) {
    struct Case {
        const char* name;
        Bytes frame;
        Bytes header8;  // bytes 2..9
        Bytes payload;
    };
    // This packet and the two after it get their content from a call after construction, so they
    // are built ahead of the table. The distance -40 appears there as FF FF FF D8.
    CCardPositionPacket pos(0x60, 1);
    pos.SetPosition(3, -40);
    CBackupMemoryReadPacket read(0x10, 0);
    // The payload becomes {0, 13, 0, 16}: the start stays as given, while the four words are
    // turned into 16 bytes.
    read.SetRange(13, 4);
    const std::uint32_t words[2] = {0x11223344, 0xA0B0C0D0};
    CBackupMemoryWritePacket write(0x50, 0);
    // The start index goes out high byte first, but the words keep the byte order of the host:
    // 0x11223344 becomes 44 33 22 11 on a little-endian machine. Two index bytes and two words
    // make the length of 10.
    write.SetWords(4, words, 2);
    const std::uint8_t block[3] = {9, 8, 7};
    // Copies the frame, so the temporary packets in the table may end with their expression.
    auto bytes = [](const CPacket& p) { return Bytes(p.Frame(), p.Frame() + p.Length()); };
    const Case cases[] = {
        {"multi eject", bytes(CMultiEjectPacket(0x20, 0, 2, 0x01020304)), {0x20, 0x80, 0, 0, 0x31, 2, 0, 4}, {1, 2, 3, 4}},
        {"card position", bytes(pos), {0x61, 0x80, 0, 0, 0x35, 3, 0, 8}, {0xFF, 0xFF, 0xFF, 0xD8, 0, 0, 0, 200}},
        {"card request", bytes(CCardRequest(0x60, 0)), {0x60, 0x80, 0, 0, 0x35, 0x80, 0, 4}, {0, 0, 0, 180}},
        {"contact", bytes(CICContact(0x60, 0, true)), {0x60, 0x80, 0, 0, 0x39, 8, 0, 0}, {}},
        {"release", bytes(CICContact(0x60, 0, false)), {0x60, 0x80, 0, 0, 0x39, 16, 0, 0}, {}},
        {"backup read", bytes(read), {0x10, 0x80, 0, 0, 0x41, 0, 0, 4}, {0, 13, 0, 16}},
        {"backup write (host order words)", bytes(write), {0x50, 0x80, 0, 0, 0x40, 0, 0, 10},
         {0, 4, 0x44, 0x33, 0x22, 0x11, 0xD0, 0xC0, 0xB0, 0xA0}},
        {"dc motor", bytes(CDCMortorPacket(0x70, 0, 5)), {0x70, 0x40, 0, 0, 0x60, 5, 0, 0}, {}},
        {"reset", bytes(CResetPacket(0x60, 0, 5)), {0x60, 0x80, 0, 0, 0x70, 5, 0, 0}, {}},
        {"memory write", bytes(CMemoryWritePacket(0x10, 0, 0x00010203, block, 3)), {0x10, 0x80, 0, 0, 0x90, 0, 0, 7},
         {0, 1, 2, 3, 9, 8, 7}},
    };
    for (const auto& c : cases) {
        ASSERT_GE(c.frame.size(), 12u) << c.name;
        EXPECT_EQ(Bytes(c.frame.begin() + 2, c.frame.begin() + 10), c.header8) << c.name;
        EXPECT_EQ(Bytes(c.frame.begin() + 12, c.frame.end()), c.payload) << c.name;
        // The check value is compared with CalcCRC, so the rows need no value worked out by hand.
        EXPECT_EQ((c.frame[10] << 8) | c.frame[11], CPacket::CalcCRC(c.frame.data())) << c.name;
    }
}

// Build takes address and flags in two parts; here the whole value is given for both. An empty
// payload goes in as length 0 with a null pointer.
Bytes Frame(std::uint8_t address, std::uint8_t flags, std::uint8_t mode, std::uint8_t cmd, Bytes payload = {}) {
    CPacket p;
    p.Build(static_cast<int>(payload.size()), address, address, flags, flags, mode, cmd, 0,
            payload.empty() ? nullptr : payload.data());
    return Bytes(p.Frame(), p.Frame() + p.Length());
}

TEST(CPacket, ParseTable) {
    Bytes good = Frame(0x10, 0x20, 0, 0x01);
    Bytes withPayload = Frame(0x10, 0x20, 0, 0x02, {1, 2, 3});
    // Works on a copy, so good and withPayload stay intact for the other rows.
    auto changed = [](Bytes b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    Bytes trailing = good;
    trailing.insert(trailing.end(), {0x53, 0x01, 0x99});
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t expect;
    };
    // Wrong bytes and missing bytes give different results, so a receiver can tell when it is
    // worth waiting for more. Mode 2 depends on the sender: accepted from 0x51, refused from 0x11.
    // Index 13 is the second payload byte, and changing it gives a CRC error, so the check value
    // covers the payload as well.
    const Case cases[] = {
        {"sound frame", good, QLM_OK},
        {"sound frame with payload", withPayload, QLM_OK},
        {"bytes behind the frame are not looked at", trailing, QLM_OK},
        {"start byte", changed(good, 0, 0x54), QLM_E_HEADER},
        {"version byte", changed(good, 1, 0x02), QLM_E_HEADER},
        {"one start byte alone is incomplete", Bytes{0x53}, QLM_E_INCOMPLETE},
        {"eleven bytes", Bytes(good.begin(), good.begin() + 11), QLM_E_INCOMPLETE},
        {"reserved byte 1", changed(good, 4, 1), QLM_E_HEADER},
        {"mode 2 from a laminator 0x51", Frame(0x51, 0x20, 2, 0x01), QLM_OK},
        {"mode 2 from an input hopper 0x11", Frame(0x11, 0x20, 2, 0x01), QLM_E_HEADER},
        {"payload not all there", Bytes(withPayload.begin(), withPayload.end() - 1), QLM_E_INCOMPLETE},
        {"crc", changed(good, 11, static_cast<std::uint8_t>(good[11] ^ 1)), QLM_E_CRC},
        {"payload byte changed", changed(withPayload, 13, 9), QLM_E_CRC},
    };
    for (const auto& c : cases) {
        CPacket p;
        EXPECT_EQ(CPacket::Parse(c.bytes.data(), static_cast<int>(c.bytes.size()), p), c.expect) << c.name;
        // In the row with trailing bytes 15 are passed in, but the parsed frame must be 12 long.
        if (c.expect == QLM_OK) EXPECT_EQ(p.Length(), CPacket::FrameLength(c.bytes.data())) << c.name;
        else EXPECT_FALSE(p.HasFrame()) << c.name;
    }
    EXPECT_EQ(good.size(), 12u);  // a zero-length payload carries only the header CRC
}

TEST(CPacket, ReplyReadersReadOnlyThePayload) {
    auto reply = [](Bytes payload) {
        auto p = std::make_unique<CPacket>();
        Bytes f = Frame(0x20, 0x20, 0, 0x02, std::move(payload));
        CPacket::Assign(f.data(), *p);
        return p;
    };
    std::uint32_t a = 1, b = 1;
    std::uint8_t b8 = 1, b9 = 1;
    // An empty payload has its own error code. Callers must look at the result before they use the
    // outputs, which still hold their old values.
    EXPECT_EQ(CStatusPacket::GetWords(*reply({}), a, b, b8, b9), QLM_E_NOPAYLOAD);
    EXPECT_EQ(a, 1u);  // outputs untouched
    EXPECT_EQ(CStatusPacket::GetWords(*reply({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 7, 8}), a, b, b8, b9), 0);
    EXPECT_EQ(a, 0x12345678u);
    EXPECT_EQ(b, 0x9ABCDEF0u);
    EXPECT_EQ(b8, 7);
    EXPECT_EQ(b9, 8);
    // A short payload: the missing bytes count as 0.
    EXPECT_EQ(CStatusPacket::GetWords(*reply({0xAA, 0xBB, 0xCC, 0xDD, 0x01}), a, b, b8, b9), 0);
    EXPECT_EQ(a, 0xAABBCCDDu);
    // Of the second word only the top byte, 01, was sent, so it reads 0x01000000.
    EXPECT_EQ(b, 0x01000000u);
    EXPECT_EQ(b8, 0);

    char text[13];
    // The fill shows that the ending zero is written too. Without it the 11 characters would run
    // on into an x and the comparison would fail.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(CVersionPacket::GetText(*reply(Bytes(11, 'v')), text), 0);
    EXPECT_EQ(std::string(text), std::string(11, 'v'));
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(CVersionPacket::GetText(*reply(Bytes(12, 'v')), text), 0);
    EXPECT_EQ(text[0], 'x');  // a 12-byte version leaves the buffer as it was

    char info[5];
    // The size of 5 includes the ending zero, so four of the six characters fit.
    EXPECT_EQ(CLaminInfoPacket::GetText(*reply({'A', 'B', 'C', 'D', 'E', 'F'}), info, 5), 0);
    EXPECT_STREQ(info, "ABCD");

    int count = 0;
    std::vector<std::uint32_t> words;
    // Ten bytes make two whole words, and the two bytes left over are not returned.
    EXPECT_EQ(CBackupMemoryReadPacket::GetWords(*reply(Bytes(10, 1)), count, words), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(words.size(), 2u);
    EXPECT_EQ(CBackupMemoryReadPacket::GetWords(*reply({}), count, words), QLM_E_NOPAYLOAD);
}

// ---- the link over a pseudo-terminal ---------------------------------------

class LinkOverPty : public ::testing::Test {
protected:
    // Runs the link's sleeps at a fifth of their length to keep the timeouts short. TearDown puts
    // 1.0 back, as the scale is not held by the fixture and would carry over to later tests.
    void SetUp() override { brelo::SetSleepScale(0.2); }
    void TearDown() override { brelo::SetSleepScale(1.0); }
    bool OpenLink(CComm& link, int com) {
        // The port number has to be in place before Init and Open. If Init fails, Open is not
        // tried.
        link.m_nPort = static_cast<std::uint8_t>(com);
        return link.Init() && link.Open();
    }
    brelo::testing::ScopedBreloRoot root_;
};

TEST_F(LinkOverPty, OpenRefusesPortZeroMissingAndBusyPorts) {
    CComm none;
    EXPECT_FALSE(OpenLink(none, 0));
    CComm missing;
    EXPECT_FALSE(OpenLink(missing, 9));
    EXPECT_EQ(missing.Write(reinterpret_cast<const std::uint8_t*>("x"), 1), 0);  // closed: nothing written
    testing::PtyPort pty(3);
    CComm first, second;
    EXPECT_TRUE(OpenLink(first, 3));
    EXPECT_FALSE(OpenLink(second, 3));
    // A count of zero or less comes back as it is, here 0 and -3, and the null buffer makes no
    // difference.
    EXPECT_EQ(first.Write(nullptr, 0), 0);
    EXPECT_EQ(first.Write(nullptr, -3), -3);
    first.Close();
    EXPECT_EQ(first.Write(reinterpret_cast<const std::uint8_t*>("x"), 1), 0);
    // The earlier writes had either no bytes to send or a closed link, so nothing may have reached
    // the port.
    EXPECT_TRUE(pty.Read(50).empty());
}

TEST_F(LinkOverPty, WritesInChunksAndTheReaderFillsTheQueue) {
    testing::PtyPort pty(2);
    CComm link;
    ASSERT_TRUE(OpenLink(link, 2));
    Bytes big = Seq(0, 9000);
    // A pseudo-terminal buffers a limited number of bytes, so the 9000 must be drained while Write
    // is running, or it could get stuck. An empty read ends the loop, which turns a stalled link
    // into a failed comparison instead of a hang.
    std::thread reader([&] {
        Bytes got;
        while (got.size() < big.size()) {
            Bytes part = pty.Read(1000);
            if (part.empty()) break;
            got.insert(got.end(), part.begin(), part.end());
        }
        EXPECT_EQ(got, big);
    });
    EXPECT_NE(link.Write(big.data(), static_cast<int>(big.size())), 0);
    reader.join();
    pty.Write(Seq(7, 100));
    // The link's reader fills the queue in its own time, so this looks up to 200 times, 5 ms
    // apart, for about a second in all.
    for (int i = 0; i < 200 && link.m_Queue.Count() < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Bytes out(100);
    EXPECT_EQ(link.m_Queue.Get(100, out.data()), 100);
    EXPECT_EQ(out, Seq(7, 100));
    link.Close();
}

TEST_F(LinkOverPty, CloseWhileTheReaderWaitsEndsIt) {
    testing::PtyPort pty(4);
    CComm link;
    ASSERT_TRUE(OpenLink(link, 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the reader is waiting in poll()
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Close(), 1);
    // No input is coming that could wake the reader, so Close itself has to end it. The limit
    // makes a slow stop a failure.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    // Bytes that arrive after Close must not get into the queue; if they did, a reader would still
    // be running.
    pty.Write({1, 2, 3});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(link.m_Queue.Count(), 0);
    EXPECT_FALSE(link.IsRunning());
}

TEST_F(LinkOverPty, ReceiveFrameCases) {
    testing::PtyPort pty(5);
    CComm link;
    ASSERT_TRUE(OpenLink(link, 5));
    const Bytes a = Frame(0x10, 0x20, 0, 0x01);
    const Bytes b = Frame(0x10, 0x22, 0, 0x02, {1, 2, 3, 4, 5});
    Bytes frame;

    // Split across several wake-ups: found once its last byte is queued.
    std::thread writer([&] {
        // The 17 bytes of b arrive as 5, 8 and 4. The first cut lies inside the header and the
        // second behind the first payload byte, so neither part arrives in one piece.
        pty.Write(Bytes(b.begin(), b.begin() + 5));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.Write(Bytes(b.begin() + 5, b.begin() + 13));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.Write(Bytes(b.begin() + 13, b.end()));
    });
    EXPECT_EQ(ReceiveFrame(link, frame), QLM_OK);
    writer.join();
    EXPECT_EQ(frame, b);
    EXPECT_EQ(link.m_Queue.Count(), 0);

    // Back to back: the first call takes exactly the first frame.
    Bytes both = a;
    // 12 and 17 bytes arrive as one block of 29. If the first call took more than its 12, the
    // second would find no start byte.
    both.insert(both.end(), b.begin(), b.end());
    pty.Write(both);
    EXPECT_EQ(ReceiveFrame(link, frame), QLM_OK);
    EXPECT_EQ(frame, a);
    EXPECT_EQ(ReceiveFrame(link, frame), QLM_OK);
    EXPECT_EQ(frame, b);

    // Three noise bytes in front: dropped, then the frame.
    Bytes noisy = {0x00, 0x99, 0x42};
    noisy.insert(noisy.end(), a.begin(), a.end());
    pty.Write(noisy);
    // Gives the reader thread time to queue the noise and the frame together before the search
    // starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReceiveFrame(link, frame), QLM_OK);
    EXPECT_EQ(frame, a);
    EXPECT_EQ(link.m_Queue.Count(), 0);

    // A broken CRC and nothing after it: the broken frame is used up byte by
    // byte and the call ends with the last error, a header error.
    Bytes broken = b;
    // Byte 11 is the low byte of the check value. Header and length stay valid, so the frame fails
    // on its CRC alone.
    broken[11] ^= 0x55;
    pty.Write(broken);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReceiveFrame(link, frame), QLM_E_HEADER);
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(link.m_Queue.Count(), 0);

    // A broken CRC followed by a sound frame: the sound one is found.
    Bytes then = broken;
    then.insert(then.end(), a.begin(), a.end());
    pty.Write(then);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A CRC error must not empty the queue: the sound frame is already waiting behind the broken
    // one and would be lost.
    EXPECT_EQ(ReceiveFrame(link, frame), QLM_OK);
    EXPECT_EQ(frame, a);

    // Silence, and half a frame: no complete frame within 1250 ms.
    const std::uint64_t t0 = brelo::ScaledTickCount();
    EXPECT_EQ(ReceiveFrame(link, frame), QLM_E_INCOMPLETE);
    // Measured in scaled time, because SetUp shortens the sleeps and a plain clock would show
    // less.
    EXPECT_GE(brelo::ScaledTickCount() - t0, 1250u);
    // Six bytes end before the length field in bytes 8 and 9, so the size of the frame is still
    // unknown when the time runs out.
    pty.Write(Bytes(a.begin(), a.begin() + 6));
    EXPECT_EQ(ReceiveFrame(link, frame), QLM_E_INCOMPLETE);
    link.Close();
}

TEST_F(LinkOverPty, SendFrameWritesTheWholeFrame) {
    testing::PtyPort pty(6);
    CComm link;
    ASSERT_TRUE(OpenLink(link, 6));
    const std::uint8_t data[100] = {};
    CMemoryWritePacket p(0x10, 0, 0, data, 100);
    EXPECT_EQ(SendFrame(p.Frame(), link), QLM_OK);
    // 12 header bytes, 4 address bytes and 100 data bytes make 116.
    EXPECT_EQ(pty.Read().size(), 116u);
    link.Close();
    // Write takes nothing on a closed link, and SendFrame reports that as a write error.
    EXPECT_EQ(SendFrame(p.Frame(), link), QLM_E_WRITE);
}

}  // namespace
}  // namespace pendor
