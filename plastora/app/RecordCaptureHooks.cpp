// Points the record dialogs' capture hooks at the capture plug-ins of the
// program's plug-in host.
#include "app/RecordCaptureHooks.h"

#include <algorithm>

#include "database/CBreloDB.h"
#include "dataviews/ViewHooks.h"
#include "issuing/PluginManager.h"

// Fills five hooks with lambdas that forward to g_PluginManager or read g_BreloDB when called,
// turning Qt strings into UTF-16 and results into int. They capture nothing, so they depend only
// on those two globals.
void InstallRecordCaptureHooks(DbViewHooks& h) {
    h.show_capture = [](brelo::HWND owner, const QString& folder, QString& name) {
        g_PluginManager.LoadCaptureModule();
        char16_t path[1024] = {};
        char16_t file[256] = {};
        // The cut leaves room for the terminator: of 1500 characters 1023 are copied, and
        // path[1023] stays zero.
        const std::u16string f = folder.left(1023).toStdU16String();
        std::copy(f.begin(), f.end(), path);
        const std::int32_t r = g_PluginManager.ShowCaptureDialog(owner, path, file);
        // Overwrites the caller's name whatever the result; an untouched buffer makes it empty.
        name = QString::fromUtf16(file);
        return static_cast<int>(r);
    };
    h.capture_plugin = [] { return g_BreloDB.m_capture_plugin.str(); };
    h.plugin_ready = [](const QString& name, const QString& folder) {
        return static_cast<int>(g_PluginManager.PluginReady(name.toStdU16String().c_str(), folder.toStdU16String().c_str()));
    };
    h.plugin_start = [](const QString& name) {
        std::int32_t failed = 0;
        return static_cast<int>(g_PluginManager.PluginStart(name.toStdU16String().c_str(), &failed, nullptr, 0));
    };
    h.plugin_release = [](const QString& name, void* out, int size) {
        return static_cast<int>(g_PluginManager.PluginRelease(name.toStdU16String().c_str(), out, size));
    };
}
