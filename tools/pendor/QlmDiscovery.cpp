// Module discovery: the serial ports listed, each probed at once on a
// thread of its own with an Echo, and one entry for each port that answers
// within the run's wait.
#include "QlmDiscovery.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/Text.h"

namespace pendor {

namespace {

constexpr std::uint64_t kRunWaitMs = 2500;

// One probe's record. The run and the probe thread share it, so it lives
// until both are done with it.
struct ProbeRecord {
    int port = 0;
    std::uint8_t answer = 0x0F;  // 0x0F: no answer
    bool done = false;
};

struct ProbeRun {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::shared_ptr<ProbeRecord>> records;
};

std::mutex g_probesMutex;
std::condition_variable g_probesCv;
int g_probesRunning = 0;

void ProbePortThread(std::shared_ptr<ProbeRun> run, std::shared_ptr<ProbeRecord> record) {
    std::uint8_t answer = 0x0F;
    {
        CComm link;
        link.m_nPort = static_cast<std::uint8_t>(record->port);
        link.m_dwBaudRate = 115200;
        if (link.Init() && link.Open()) {
            CEchoPacket echo(0xF0, 0x0F);
            SendFrame(echo.Frame(), link);
            std::vector<std::uint8_t> reply;
            if (ReceiveFrame(link, reply) == QLM_OK) answer = reply[QLM_H_ADDRESS];
            link.Close();
        }
    }
    {
        std::lock_guard<std::mutex> lock(run->m);
        record->answer = answer;
        record->done = true;
    }
    run->cv.notify_all();
    {
        std::lock_guard<std::mutex> lock(g_probesMutex);
        --g_probesRunning;
    }
    g_probesCv.notify_all();
}

}  // namespace

int EnumSerialPorts(std::uint8_t* ports, int capacity, int& count) {
    count = 0;
    if (!brelo::reg::KeyExists(brelo::kSerialCommKey)) return 2;  // no such key
    for (const auto& e : brelo::EnumSerialComm()) {
        if (count >= capacity) break;
        if (e.name.size() < 3 || e.name.compare(0, 3, u"COM") != 0) continue;
        const long long n = brelo::U16ToInt(std::u16string_view(e.name).substr(3));
        // Port numbers are kept in one byte: a larger one names no port.
        if (n > 0 && n <= 255) ports[count++] = static_cast<std::uint8_t>(n);
    }
    return 0;
}

int FindSerialModules(ModuleList& list) {
    std::uint8_t ports[256];
    int count = 0;
    EnumSerialPorts(ports, 256, count);
    if (count == 0) return 0;

    auto run = std::make_shared<ProbeRun>();
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<ProbeRecord>();
        record->port = ports[i];
        run->records.push_back(record);
    }
    for (const auto& record : run->records) {
        {
            std::lock_guard<std::mutex> lock(g_probesMutex);
            ++g_probesRunning;
        }
        std::thread(ProbePortThread, run, record).detach();
    }
    brelo::Sleep(200);
    list.nCount = 0;

    // Wait for all probes, at most 2500 ms; a port that answered counts
    // even when another probe is still running.
    const std::uint64_t start = brelo::ScaledTickCount();
    {
        std::unique_lock<std::mutex> lock(run->m);
        for (;;) {
            bool all = true;
            for (const auto& r : run->records) all = all && r->done;
            if (all || brelo::ScaledTickCount() - start >= kRunWaitMs) break;
            run->cv.wait_for(lock, std::chrono::milliseconds(5));
        }
        for (const auto& r : run->records) {
            if (!r->done || r->answer == 0x0F) continue;
            if (list.nCount >= 64) break;
            ModuleEntry& e = list.entries[list.nCount++];
            e.nPort = r->port;
            e.nType = r->answer >> 4;
            e.nIndex = r->answer & 0x0F;
        }
    }
    return 0;
}

bool WaitForProbes(int timeoutMs) {
    std::unique_lock<std::mutex> lock(g_probesMutex);
    return g_probesCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_probesRunning == 0; });
}

}  // namespace pendor
