/* A C program that loads the synthesizer library as the engine's binding does (dlopen and the
 * entry points by name) and starts it on the database given: it prints init_MBR's result,
 * lastError_MBR and lastErrorStr_MBR on one line. Run under a memory limit or on a device, it
 * shows whether a failure comes back as an error or ends (or hangs) the host. */
#include <dlfcn.h>
#include <stdio.h>

typedef int (*InitFn)(const char*);
typedef int (*ErrorFn)(void);
typedef int (*ErrorTextFn)(char*, int);

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: c_host LIBRARY DATABASE\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    InitFn init = (InitFn)dlsym(library, "init_MBR");
    ErrorFn lastError = (ErrorFn)dlsym(library, "lastError_MBR");
    ErrorTextFn lastErrorText = (ErrorTextFn)dlsym(library, "lastErrorStr_MBR");
    if (init == NULL || lastError == NULL || lastErrorText == NULL) return 2;
    int result = init(argv[2]);
    char text[256] = {0};
    lastErrorText(text, (int)sizeof text);
    printf("%d %d %s\n", result, lastError(), text);
    dlclose(library);
    return 0;
}
