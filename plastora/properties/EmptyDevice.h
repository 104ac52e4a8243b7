// The printer library opened without a device, for document-only work (a
// design opened, its objects asked about). The library is the program's
// loaded BreloCommP.
#pragma once

class CBreloCommander;

// 0 when the library is open for documents.
int OpenEmptyDevice();
void CloseEmptyDevice();
// The library OpenEmptyDevice opens; null when the program has none loaded.
CBreloCommander* EmptyDeviceLibrary();
