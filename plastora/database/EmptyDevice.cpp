// Opens the printer libraries without a device for work on a design alone
// (no printer at hand) and closes them again.
#include "database/EmptyDevice.h"

#include "database/CBreloDB.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "core/Globals.h"
#include "core/TraceLog.h"

// Opens the BreloCommP binding and then the older library's, each only if it is not open yet, and
// closes them in the reverse order; the overloads without arguments pass on the program's shared
// bindings.
CBreloCommander* EmptyDeviceLibrary() { return g_BreloDB.m_commp; }

int OpenEmptyDevice(CBreloCommander* commp, CBreloComm2Commander* comm2) {
    WriteTraceLog(u"OpenEmptyDevice", u"START");
    if (!commp) return -1;
    if (!commp->IsOpened()) {
        const std::int32_t r = commp->OpenDevice(0, 0);
        if (r != 0) {
            commp->CloseDevice();
            return r;
        }
    }
    // With both bindings open already, a repeated call ends here with 0.
    if (!comm2 || !comm2->IsLoaded() || comm2->IsOpened()) return 0;
    const std::int32_t r = comm2->OpenDevice2(0, 0);
    if (r != 0) {
        // Only this binding is closed again; commp stays open until CloseEmptyDevice.
        comm2->CloseDevice();
        return r;
    }
    return 0;
}

void CloseEmptyDevice(CBreloCommander* commp, CBreloComm2Commander* comm2) {
    if (comm2) comm2->CloseDevice();
    if (commp) commp->CloseDevice();
}

int OpenEmptyDevice() { return OpenEmptyDevice(EmptyDeviceLibrary(), &g_BreloComm2Commander); }

void CloseEmptyDevice() { CloseEmptyDevice(EmptyDeviceLibrary(), &g_BreloComm2Commander); }
