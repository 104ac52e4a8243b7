#include "properties/EmptyDevice.h"

#include "database/CBreloDB.h"
#include "printlib/BreloCommander.h"

CBreloCommander* EmptyDeviceLibrary() { return g_BreloDB.m_commp; }

int OpenEmptyDevice() {
    CBreloCommander* lib = EmptyDeviceLibrary();
    if (!lib) return -1;
    if (lib->IsOpened()) return 0;
    return lib->OpenDevice(0, 0);
}

void CloseEmptyDevice() {
    if (CBreloCommander* lib = EmptyDeviceLibrary()) lib->CloseDevice();
}
