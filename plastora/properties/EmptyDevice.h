// The printer libraries opened without a device, for document-only work (a
// design opened for previews and field lists): the program's BreloCommP
// binding, then the older library's shared binding.
#pragma once

class CBreloCommander;

// 0 when both are open for documents, or the result code of the open that
// failed (whose binding is closed again).
int OpenEmptyDevice();
void CloseEmptyDevice();
// The library OpenEmptyDevice opens; null when the program has none loaded.
CBreloCommander* EmptyDeviceLibrary();
