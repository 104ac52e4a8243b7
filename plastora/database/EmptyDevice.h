// The printer libraries opened without a device, for document-only work (a
// design opened for previews and field lists): the BreloCommP binding, then
// the older library's binding. The project's design refresh, the
// new-design wizard and the picture edit dialog all open them this way.
#pragma once

class CBreloCommander;
class CBreloComm2Commander;

// 0 when both are open for documents, or the result code of the open that
// failed (whose binding is closed again). Without a BreloCommP binding: -1;
// an older library's binding without its library has nothing to open.
int OpenEmptyDevice(CBreloCommander* commp, CBreloComm2Commander* comm2);
void CloseEmptyDevice(CBreloCommander* commp, CBreloComm2Commander* comm2);

// The same with the program's shared bindings (EmptyDeviceLibrary() and
// the older library's shared binding).
int OpenEmptyDevice();
void CloseEmptyDevice();
// The library OpenEmptyDevice opens; null when the program has none loaded.
CBreloCommander* EmptyDeviceLibrary();
