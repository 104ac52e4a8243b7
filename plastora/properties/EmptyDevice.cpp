// Opens the printer libraries without a device for document-only work and
// closes them again.
#include "properties/EmptyDevice.h"

#include "database/CBreloDB.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "core/Globals.h"
#include "core/TraceLog.h"

CBreloCommander* EmptyDeviceLibrary() { return g_BreloDB.m_commp; }

int OpenEmptyDevice() {
    WriteTraceLog(u"OpenEmptyDevice", u"START");
    CBreloCommander* lib = EmptyDeviceLibrary();
    if (!lib) return -1;
    if (!lib->IsOpened()) {
        const std::int32_t r = lib->OpenDevice(0, 0);
        if (r != 0) {
            lib->CloseDevice();
            return r;
        }
    }
    // The older library: a binding without its library has nothing to open.
    if (!g_BreloComm2Commander.IsLoaded() || g_BreloComm2Commander.IsOpened()) return 0;
    const std::int32_t r = g_BreloComm2Commander.OpenDevice2(0, 0);
    if (r != 0) {
        g_BreloComm2Commander.CloseDevice();
        return r;
    }
    return 0;
}

void CloseEmptyDevice() {
    g_BreloComm2Commander.CloseDevice();
    if (CBreloCommander* lib = EmptyDeviceLibrary()) lib->CloseDevice();
}
