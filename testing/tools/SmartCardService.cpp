// The PC/SC service with a virtual reader and a card in it, for trying
// Kordel (or the card UID plug-in) by hand: pcscd with the virtual reader
// driver, its first slot holding a virtual card, until Ctrl+C or a
// termination signal ends both. Needs the rights to start pcscd, and no
// other pcscd running.
//   BreloSmartCards
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "testing/Pcscd.h"

namespace {
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main() {
    brelo::testing::Pcscd pcscd;
    if (!pcscd.Start()) {
        std::fprintf(stderr, "The smart-card service could not be started: %s\n", pcscd.Error().c_str());
        return 1;
    }
    if (!pcscd.InsertCard(0)) {
        std::fprintf(stderr, "The virtual card could not be inserted: %s\n", pcscd.Error().c_str());
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::printf("Reader \"%s\" holds a card, \"%s\" is empty; Ctrl+C ends the service.\n",
                pcscd.SlotName(0).c_str(), pcscd.SlotName(1).c_str());
    std::fflush(stdout);
    while (!g_stop) usleep(100000);
    pcscd.Stop();
    return 0;
}
