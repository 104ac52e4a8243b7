// The record dialogs' capture plug-ins through the program's plug-in host.
#pragma once

void InstallRecordCaptureHooks();
