// The record dialogs' capture plug-ins through the program's plug-in host.
#pragma once

struct DbViewHooks;

void InstallRecordCaptureHooks(DbViewHooks& hooks);
