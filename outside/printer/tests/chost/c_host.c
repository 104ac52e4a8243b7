/* A plain C program, with no Qt application object, that loads a printer
 * library the way any C client or a script's foreign-function interface
 * does, and calls its document and picture entries. The library must
 * answer every call (a picture, or an error code) and never end the host.
 *
 * c_host <library.so> P|2 <design.cbd>
 * Prints one line per call ("<entry> <result>") and "host alive" at the end;
 * exits with 0 when it got there and every answer was consistent (the
 * design opened; a picture with success, none with an error code).
 *
 * c_host <library.so> P|2 <design.cbd> print <printer name> <output folder>
 * Prints the design on the named printer of the configuration. A card
 * cannot be drawn in this host: the print must fail with an error code and
 * the printer's card log must not list a delivered card. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef uint32_t BHANDLE;
typedef int32_t (*OpenDeviceFn)(BHANDLE*, int32_t, int32_t);
typedef int32_t (*CloseDeviceFn)(BHANDLE);
typedef int32_t (*OpenDocumentFn)(BHANDLE, const uint16_t*);
typedef int32_t (*CloseDocumentFn)(BHANDLE);
typedef int32_t (*FieldCountFn)(BHANDLE, int32_t*);
typedef int32_t (*SetFieldValueFn)(BHANDLE, const uint16_t*, const uint16_t*);
typedef int32_t (*DrawTextPFn)(BHANDLE, uint8_t, uint8_t, int32_t, int32_t, const uint16_t*, int32_t, uint8_t,
                               const uint16_t*, int32_t);
typedef int32_t (*PreviewPFn)(BHANDLE, uint8_t, const void**);
typedef int32_t (*Preview2Fn)(BHANDLE, int32_t, const void**);

static void Utf16(const char* in, uint16_t* out, size_t cap) {
    size_t i = 0;
    for (; in[i] && i + 1 < cap; ++i) out[i] = (uint16_t)(unsigned char)in[i];
    out[i] = 0;
}

static void* Sym(void* lib, const char* p, const char* c2, int family) {
    void* s = dlsym(lib, family == 'P' ? p : c2);
    if (!s) printf("missing %s\n", family == 'P' ? p : c2);
    return s;
}

typedef int32_t (*OpenByNameFn)(BHANDLE*, const uint16_t*, int32_t, int32_t);
typedef int32_t (*PrintPFn)(BHANDLE, int32_t, int32_t*);
typedef int32_t (*Print2Fn)(BHANDLE, int32_t);
typedef int32_t (*ExDoPrintFn)(BHANDLE);

static int LogSaysDelivered(const char* folder) {
    char path[2048];
    snprintf(path, sizeof path, "%s/cards.log", folder);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    char line[4096];
    int delivered = 0;
    while (fgets(line, sizeof line, f))
        if (strstr(line, "outcome=delivered")) delivered = 1;
    fclose(f);
    return delivered;
}

/* The print of one card on a printer opened by name. */
static int PrintCard(void* lib, int family, const uint16_t* design, const char* printer, const char* folder) {
    OpenByNameFn openByName = (OpenByNameFn)Sym(lib, "BreloPDCL_OpenDevice", "BreloDCL_OpenDevice2", family);
    CloseDeviceFn closeDevice = (CloseDeviceFn)Sym(lib, "BreloPDCL_CloseDevice", "BreloComm_CloseDevice", family);
    OpenDocumentFn open = (OpenDocumentFn)Sym(lib, "BreloP_OpenDocument", "BreloComm_OpenDocument", family);
    void* print = Sym(lib, "BreloPDCL_Print2", "BreloDCL_Print", family);
    ExDoPrintFn exDoPrint = family == 'P' ? NULL : (ExDoPrintFn)Sym(lib, "", "BreloComm_ExDoPrint", family);
    if (!openByName || !closeDevice || !open || !print || (family != 'P' && !exDoPrint)) return 4;
    char log[2048];
    snprintf(log, sizeof log, "%s/cards.log", folder);
    remove(log); /* the log of an earlier run */
    uint16_t name[256];
    Utf16(printer, name, 256);
    BHANDLE h = 0;
    const int32_t opened = openByName(&h, name, 0, 0);
    printf("OpenDevice %d\n", opened);
    if (opened != 0) return 1;
    const int32_t doc = open(h, design);
    printf("OpenDocument %d\n", doc);
    int32_t result;
    if (family == 'P') {
        int32_t job = 0;
        result = ((PrintPFn)print)(h, 1, &job);
        printf("Print2 %d\n", result);
    } else {
        result = ((Print2Fn)print)(h, 2);
        printf("Print %d\n", result);
        if (result == 0) result = exDoPrint(h);
        printf("ExDoPrint %d\n", exDoPrint(h));
    }
    printf("CloseDevice %d\n", closeDevice(h));
    const int delivered = LogSaysDelivered(folder);
    printf("delivered %d\n", delivered);
    return doc == 0 && result != 0 && !delivered ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: c_host <library.so> P|2 <design.cbd>\n");
        return 2;
    }
    /* Every line reaches the output even when the process is killed. */
    setvbuf(stdout, NULL, _IONBF, 0);
    const int family = argv[2][0];
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 3;
    }
    if (argc >= 7 && strcmp(argv[4], "print") == 0) {
        uint16_t design[1024];
        Utf16(argv[3], design, 1024);
        const int r = PrintCard(lib, family, design, argv[5], argv[6]);
        dlclose(lib);
        printf("host alive\n");
        return r;
    }
    OpenDeviceFn openDevice = (OpenDeviceFn)Sym(lib, "BreloP_OpenDevice", "BreloComm_OpenDevice", family);
    CloseDeviceFn closeDevice = (CloseDeviceFn)Sym(lib, "BreloP_CloseDevice", "BreloComm_CloseDevice", family);
    OpenDocumentFn open = (OpenDocumentFn)Sym(lib, "BreloP_OpenDocument", "BreloComm_OpenDocument", family);
    CloseDocumentFn close = (CloseDocumentFn)Sym(lib, "BreloP_CloseDocument", "BreloComm_CloseDocument", family);
    FieldCountFn count = (FieldCountFn)Sym(lib, "BreloP_GetFieldCount", "BreloComm_GetFieldCount", family);
    SetFieldValueFn set = (SetFieldValueFn)Sym(lib, "BreloP_SetFieldValue", "BreloComm_SetFieldValue", family);
    void* preview = Sym(lib, "BreloP_GetPreviewBitmap", "BreloComm_GetPreviewBitmap", family);
    if (!openDevice || !closeDevice || !open || !close || !count || !set || !preview) return 4;

    uint16_t path[1024], name[64], value[64];
    Utf16(argv[3], path, 1024);
    Utf16("NAME", name, 64);
    Utf16("C host", value, 64);
    BHANDLE h = 0;
    printf("OpenDevice %d\n", openDevice(&h, 0, 0));
    int sound = 1;
    const int32_t opened = open(h, path);
    printf("OpenDocument %d\n", opened);
    if (opened != 0) sound = 0;
    int32_t n = -1;
    const int32_t counted = count(h, &n);
    printf("GetFieldCount %d %d\n", counted, n);
    printf("SetFieldValue %d\n", set(h, name, value));
    for (int page = 0; page < 2; ++page) {
        const void* bitmap = NULL;
        const int32_t r = family == 'P' ? ((PreviewPFn)preview)(h, (uint8_t)page, &bitmap)
                                        : ((Preview2Fn)preview)(h, page, &bitmap);
        printf("GetPreviewBitmap %d %d %s\n", page, r, bitmap ? "picture" : "none");
        /* A picture comes with success, an error code without one. */
        if ((r == 0) != (bitmap != NULL)) sound = 0;
    }
    if (family == 'P') {
        /* A text of its own on page 1, drawn with the design into the picture. */
        DrawTextPFn text = (DrawTextPFn)dlsym(lib, "BreloP_DrawText");
        uint16_t font[32];
        Utf16("DejaVu Sans", font, 32);
        if (text) {
            printf("DrawText %d\n", text(h, 1, 0, 10, 10, font, 10, 0, value, 0));
            const void* bitmap = NULL;
            const int32_t r = ((PreviewPFn)preview)(h, 1, &bitmap);
            printf("GetPreviewBitmap 1 %d %s\n", r, bitmap ? "picture" : "none");
            if ((r == 0) != (bitmap != NULL)) sound = 0;
        }
    }
    printf("CloseDocument %d\n", close(h));
    printf("CloseDevice %d\n", closeDevice(h));
    dlclose(lib);
    printf("host alive\n");
    return sound ? 0 : 1;
}
