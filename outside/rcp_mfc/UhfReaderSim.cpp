// A simulated UHF reader on the master side of a pseudo-terminal. It holds
// one tag (EPC and user memory), answers inventory, write and read frames,
// checks each frame's CRC with its own bitwise code and logs every frame it
// got, one line each, to the log file.
//
//   BreloUhfReader --fd N [--epc HEX] [--user HEX] [--password HEX]
//                  [--log PATH] [--mode m1,m2,...]
//
// --fd names the inherited master descriptor. Modes change the answers:
//   noise       junk bytes before every reply
//   badcrc      every reply is first sent once with a wrong CRC and another
//               EPC or data, then as it should be
//   split       every reply is written in three pieces with pauses
//   falsebb     a preamble with a huge length before every reply
//   silent      no reply at all
//   failwrite   writes are answered with a nonzero result
//   mutewrite   writes are taken but never answered
//   wrongread   the first byte of every read answer is changed
// SIGTERM ends it.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

volatile sig_atomic_t g_stop = 0;
void OnTerm(int) { g_stop = 1; }

// CRC-16, poly 1021, start FFFF, bit by bit: kept apart from the program's
// table so a table fault cannot confirm itself.
std::uint16_t Crc(const std::uint8_t* p, std::size_t n) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= static_cast<std::uint16_t>(p[i] << 8);
        for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

Bytes FromHex(const std::string& s) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const std::uint8_t* p, std::size_t n) {
    std::string s;
    char b[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

struct Sim {
    int fd = -1;
    Bytes epc{0xE2, 0x00, 0x34, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    Bytes user = Bytes(64, 0);
    Bytes password = Bytes(4, 0);
    std::set<std::string> modes;
    FILE* log = nullptr;

    bool Mode(const char* m) const { return modes.count(m) != 0; }

    void Log(const std::string& line) {
        if (log == nullptr) return;
        std::fprintf(log, "%s\n", line.c_str());
        std::fflush(log);
    }

    void WriteAll(const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd, p, n);
            if (w < 0) {
                if (errno == EINTR || errno == EAGAIN) {
                    ::usleep(1000);
                    continue;
                }
                return;
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
    }

    static Bytes Frame(std::uint8_t type, std::uint8_t code, const Bytes& payload, bool badCrc = false) {
        // Header, payload and end mark in one sized buffer, the CRC after.
        Bytes f(5 + payload.size() + 1);
        f[0] = 0xBB;
        f[1] = type;
        f[2] = code;
        f[3] = static_cast<std::uint8_t>(payload.size() >> 8);
        f[4] = static_cast<std::uint8_t>(payload.size());
        std::copy(payload.begin(), payload.end(), f.begin() + 5);
        f.back() = 0x7E;
        std::uint16_t crc = Crc(f.data() + 1, f.size() - 1);
        if (badCrc) crc ^= 0x0101;
        f.push_back(static_cast<std::uint8_t>(crc >> 8));
        f.push_back(static_cast<std::uint8_t>(crc));
        return f;
    }

    void Send(std::uint8_t type, std::uint8_t code, const Bytes& payload, const Bytes& decoy) {
        if (Mode("silent")) return;
        if (Mode("noise")) {
            static const std::uint8_t junk[] = {0x00, 0x11, 0x7E, 0x55, 0xAA, 0x42};
            WriteAll(junk, sizeof junk);
        }
        if (Mode("falsebb")) {
            static const std::uint8_t fake[] = {0xBB, 0x01, 0x22, 0xFF, 0xFF, 0x00, 0x7E};
            WriteAll(fake, sizeof fake);
        }
        if (Mode("badcrc")) {
            const Bytes bad = Frame(type, code, decoy, true);
            WriteAll(bad.data(), bad.size());
        }
        const Bytes f = Frame(type, code, payload);
        if (Mode("split")) {
            const std::size_t a = f.size() / 3, b = 2 * f.size() / 3;
            WriteAll(f.data(), a);
            ::usleep(40000);
            WriteAll(f.data() + a, b - a);
            ::usleep(40000);
            WriteAll(f.data() + b, f.size() - b);
        } else {
            WriteAll(f.data(), f.size());
        }
    }

    // One whole frame with a sound CRC.
    void Handle(const Bytes& f) {
        const std::uint8_t code = f[2];
        const std::size_t L = (static_cast<std::size_t>(f[3]) << 8) | f[4];
        const std::uint8_t* p = f.data() + 5;
        if (code == 0x22) {
            Log("INVENTORY");
            Bytes payload{static_cast<std::uint8_t>((epc.size() / 2) << 3), 0x00};
            payload.insert(payload.end(), epc.begin(), epc.end());
            Bytes decoy = payload;
            decoy.back() ^= 0xFF;
            Send(0x02, 0x22, payload, decoy);
            return;
        }
        if (code == 0x23) {
            Log("STOP");
            Send(0x01, 0x23, Bytes{0x00}, Bytes{0x01});
            return;
        }
        if ((code != 0x46 && code != 0x29) || L < 6) {
            Log("UNKNOWN " + ToHex(f.data(), f.size()));
            Send(0x01, 0xFF, Bytes{0x01}, Bytes{0x02});
            return;
        }
        const std::size_t epcLength = (static_cast<std::size_t>(p[4]) << 8) | p[5];
        if (6 + epcLength + 5 > L) {
            Log("MALFORMED " + ToHex(f.data(), f.size()));
            Send(0x01, 0xFF, Bytes{0x02}, Bytes{0x03});
            return;
        }
        const Bytes pwd(p, p + 4);
        const Bytes tagEpc(p + 6, p + 6 + epcLength);
        const std::uint8_t* q = p + 6 + epcLength;
        const unsigned bank = q[0];
        const std::size_t address = (static_cast<std::size_t>(q[1]) << 8) | q[2];
        const std::size_t n = (static_cast<std::size_t>(q[3]) << 8) | q[4];
        std::ostringstream line;
        line << (code == 0x46 ? "WRITE" : "READ") << " pwd=" << ToHex(pwd.data(), 4)
             << " epc=" << ToHex(tagEpc.data(), tagEpc.size()) << " bank=" << bank << " addr=" << address;
        if (pwd != password || tagEpc != epc || bank != 3) {
            Log(line.str() + " REFUSED");
            Send(0x01, 0xFF, Bytes{0x10}, Bytes{0x11});
            return;
        }
        if (code == 0x46) {
            if (6 + epcLength + 5 + n > L) {
                Log(line.str() + " MALFORMED");
                Send(0x01, 0xFF, Bytes{0x02}, Bytes{0x03});
                return;
            }
            const std::uint8_t* data = q + 5;
            line << " data=" << ToHex(data, n);
            Log(line.str());
            if (Mode("mutewrite")) return;
            if (Mode("failwrite")) {
                Send(0x01, 0x46, Bytes{0x09}, Bytes{0x00});
                return;
            }
            if (user.size() < address * 2 + n) user.resize(address * 2 + n, 0);
            std::memcpy(user.data() + address * 2, data, n);
            Send(0x01, 0x46, Bytes{0x00}, Bytes{0x09});
            return;
        }
        line << " words=" << n;
        Log(line.str());
        Bytes data(n * 2, 0);
        for (std::size_t i = 0; i < data.size() && address * 2 + i < user.size(); ++i) data[i] = user[address * 2 + i];
        if (Mode("wrongread") && !data.empty()) data[0] ^= 0x01;
        Bytes decoy = data;
        if (!decoy.empty()) decoy[0] ^= 0x20;
        Send(0x01, 0x29, data, decoy);
    }

    void Run() {
        Bytes in;
        std::uint8_t buf[512];
        while (!g_stop) {
            pollfd pfd{fd, POLLIN, 0};
            const int r = ::poll(&pfd, 1, 100);
            if (r < 0) continue;
            if (r == 0) continue;
            if (!(pfd.revents & POLLIN)) {
                // No slave side open yet (or any more): wait for it.
                ::usleep(20000);
                continue;
            }
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                ::usleep(20000);
                continue;
            }
            in.insert(in.end(), buf, buf + n);
            for (;;) {
                std::size_t start = 0;
                while (start < in.size() && in[start] != 0xBB) ++start;
                if (start > 0) {
                    Log("NOISE " + std::to_string(start));
                    in.erase(in.begin(), in.begin() + static_cast<long>(start));
                }
                if (in.size() < 8) break;
                const std::size_t L = (static_cast<std::size_t>(in[3]) << 8) | in[4];
                if (L > 1000) {
                    in.erase(in.begin());
                    continue;
                }
                if (in.size() < L + 8) break;
                Bytes f(in.begin(), in.begin() + static_cast<long>(L + 8));
                if (f[5 + L] != 0x7E) {
                    Log("BADEND");
                    in.erase(in.begin());
                    continue;
                }
                in.erase(in.begin(), in.begin() + static_cast<long>(L + 8));
                const std::uint16_t got = static_cast<std::uint16_t>((f[6 + L] << 8) | f[7 + L]);
                if (Crc(f.data() + 1, L + 5) != got) {
                    Log("BADCRC " + ToHex(f.data(), f.size()));
                    continue;
                }
                Handle(f);
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Sim sim;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--fd") sim.fd = std::atoi(value.c_str());
        else if (key == "--epc") sim.epc = FromHex(value);
        else if (key == "--user") sim.user = FromHex(value);
        else if (key == "--password") sim.password = FromHex(value);
        else if (key == "--log") sim.log = std::fopen(value.c_str(), "a");
        else if (key == "--mode") {
            std::stringstream ss(value);
            std::string m;
            while (std::getline(ss, m, ',')) sim.modes.insert(m);
        }
    }
    if (sim.fd < 0 || sim.password.size() != 4) {
        std::fprintf(stderr, "usage: BreloUhfReader --fd N [--epc HEX] [--user HEX] [--password HEX] [--log PATH] [--mode LIST]\n");
        return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = OnTerm;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sim.Log("READY");
    sim.Run();
    if (sim.log) std::fclose(sim.log);
    return 0;
}
