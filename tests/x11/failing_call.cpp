// Preloaded into the real saver under test: the window or GL set-up call named by
// KESTROVA_TEST_FAILING_CALL fails the way the real one reports failure, for the calls the
// program itself makes (a message dialog's toolkit, loaded later into the same process, gets the
// real calls). Every other call goes to the real function.
//
//   glXChooseVisual   no visual (NULL)
//   XCreateColormap   the server refuses the request with BadMatch (a visual it does not have)
//   XCreateWindow     the server refuses the request with BadMatch (a depth the visual lacks)
//   glXGetConfig      GLX_BAD_VISUAL for every attribute
//   glXSingleBuffer   glXGetConfig says the visual has no double buffer
//   glXCreateContext  no context (NULL)
//   glXMakeCurrent    False
//   glXSwapIntervalLookup
//                     the extension string lists GLX_EXT_swap_control and GLX_MESA_swap_control,
//                     yet glXGetProcAddress(ARB) gives NULL for their swap-interval functions;
//                     each name refused is appended as a line to KESTROVA_TEST_FAILING_CALL_LOG
//
// Xlib hands out the id of a colormap or window before the server has seen the request, so those
// two return an id as usual and the failure arrives as the server's error, as it would.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool named(const char* call) {
    const char* failing = std::getenv("KESTROVA_TEST_FAILING_CALL");
    return failing != nullptr && std::strcmp(failing, call) == 0;
}

// The address range of the program file itself, the first object the dynamic loader lists.
struct Range {
    uintptr_t begin = UINTPTR_MAX;
    uintptr_t end = 0;
};

int firstObject(dl_phdr_info* info, size_t, void* data) {
    auto* range = static_cast<Range*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD) {
            const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
            range->begin = begin < range->begin ? begin : range->begin;
            const uintptr_t end = begin + segment.p_memsz;
            range->end = end > range->end ? end : range->end;
        }
    }
    return 1; // the program only
}

bool calledByProgram(const void* returnAddress) {
    static const Range program = [] {
        Range range;
        dl_iterate_phdr(firstObject, &range);
        return range;
    }();
    const auto at = reinterpret_cast<uintptr_t>(returnAddress);
    return at >= program.begin && at < program.end;
}

bool fails(const char* call, const void* returnAddress) {
    return named(call) && calledByProgram(returnAddress);
}

template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

#define CALLER __builtin_return_address(0)

extern "C" XVisualInfo* glXChooseVisual(Display* display, int screen, int* attributes) {
    if (fails("glXChooseVisual", CALLER)) {
        return nullptr;
    }
    static auto call = real<decltype(&glXChooseVisual)>("glXChooseVisual");
    return call(display, screen, attributes);
}

extern "C" Colormap XCreateColormap(Display* display, Window window, Visual* visual, int alloc) {
    static auto call = real<decltype(&XCreateColormap)>("XCreateColormap");
    if (fails("XCreateColormap", CALLER)) {
        // Xlib keeps the visual's address with the colormap, so the stand-in lives on.
        static Visual unknown;
        unknown = *visual;
        unknown.visualid = 0x7fffffe;
        return call(display, window, &unknown, alloc);
    }
    return call(display, window, visual, alloc);
}

extern "C" Window XCreateWindow(Display* display, Window parent, int x, int y, unsigned width,
                                unsigned height, unsigned border, int depth, unsigned windowClass,
                                Visual* visual, unsigned long mask,
                                XSetWindowAttributes* attributes) {
    static auto call = real<decltype(&XCreateWindow)>("XCreateWindow");
    if (fails("XCreateWindow", CALLER)) {
        depth = 7; // no visual of an X screen here has that depth
    }
    return call(display, parent, x, y, width, height, border, depth, windowClass, visual, mask,
                attributes);
}

extern "C" int glXGetConfig(Display* display, XVisualInfo* visual, int attribute, int* value) {
    if (fails("glXGetConfig", CALLER)) {
        return GLX_BAD_VISUAL;
    }
    static auto call = real<decltype(&glXGetConfig)>("glXGetConfig");
    const int result = call(display, visual, attribute, value);
    if (attribute == GLX_DOUBLEBUFFER && fails("glXSingleBuffer", CALLER)) {
        *value = False;
    }
    return result;
}

extern "C" GLXContext glXCreateContext(Display* display, XVisualInfo* visual, GLXContext shared,
                                       Bool direct) {
    if (fails("glXCreateContext", CALLER)) {
        return nullptr;
    }
    static auto call = real<decltype(&glXCreateContext)>("glXCreateContext");
    return call(display, visual, shared, direct);
}

extern "C" Bool glXMakeCurrent(Display* display, GLXDrawable drawable, GLXContext context) {
    if (fails("glXMakeCurrent", CALLER)) {
        return False;
    }
    static auto call = real<decltype(&glXMakeCurrent)>("glXMakeCurrent");
    return call(display, drawable, context);
}

extern "C" const char* glXQueryExtensionsString(Display* display, int screen) {
    static auto call = real<decltype(&glXQueryExtensionsString)>("glXQueryExtensionsString");
    const char* listed = call(display, screen);
    if (!fails("glXSwapIntervalLookup", CALLER)) {
        return listed;
    }
    static std::string withSwapControl;
    withSwapControl = listed != nullptr ? listed : "";
    withSwapControl += " GLX_EXT_swap_control GLX_MESA_swap_control ";
    return withSwapControl.c_str();
}

namespace {
bool isSwapInterval(const GLubyte* name) {
    const auto* text = reinterpret_cast<const char*>(name);
    return text != nullptr && std::strncmp(text, "glXSwapInterval", 15) == 0;
}

// A lookup refused for the program: noted, so a test sees that the program asked.
__GLXextFuncPtr refused(const GLubyte* name) {
    if (const char* log = std::getenv("KESTROVA_TEST_FAILING_CALL_LOG")) {
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%s\n", reinterpret_cast<const char*>(name));
            std::fclose(file);
        }
    }
    return nullptr;
}
} // namespace

extern "C" __GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    if (isSwapInterval(name) && fails("glXSwapIntervalLookup", CALLER)) {
        return refused(name);
    }
    static auto call = real<decltype(&glXGetProcAddressARB)>("glXGetProcAddressARB");
    return call(name);
}

extern "C" __GLXextFuncPtr glXGetProcAddress(const GLubyte* name) {
    if (isSwapInterval(name) && fails("glXSwapIntervalLookup", CALLER)) {
        return refused(name);
    }
    static auto call = real<decltype(&glXGetProcAddress)>("glXGetProcAddress");
    return call(name);
}
