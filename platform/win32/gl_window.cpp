/*
 * Runs the GL child window from its own messages. WM_CREATE makes the context, each WM_PAINT draws
 * and swaps one frame and then asks for the next, and WM_DESTROY releases everything and posts the
 * quit message that ends the loop. The handles pass between these steps in file-level variables,
 * which serve one window at a time. createGlWindow needs saverWindow to exist and screenInfo to be
 * filled in, as the parent's size, the colour depth and the choice of device come from them.
 */
#include "platform/win32/gl_window.h"

#include "platform/platform.h"
#include "platform/win32/screen_saver.h"
#include "platform/win32/wine_detection.h"
#include "saver/host/diagnostics.h"
#include "saver/host/extension_list.h"
#include "saver/host/gl_device_choice.h"
#include "saver/host/host_events.h"
#include "saver/host/saver_window.h"
#include "saver/host/screen_info.h"
#include "saver/host/screenshot.h"

#include <windowsx.h>

#include <GL/gl.h>

#include <string>

namespace {

const char kGlClass[] = "Kestrova";

// Both classes have their own device context: the one taken is kept for the run.
HWND glWindow = nullptr;
HWND glDeviceWindow = nullptr;
HDC glDevice = nullptr;
HGLRC glContext = nullptr;
DWORD frameWrittenAt = 0;

void createContext(HWND window) {
    // This window owns the context, draws every frame from its paint message and ends it all;
    // only under Wine does the picture go through the saver window's device context.
    const GlDeviceCase run{underWine(), screenInfo.isPreview, windowsWayFrameFile() != nullptr};
    // Remembered along with the device context, because ReleaseDC must be given the same window
    // that GetDC was.
    glDeviceWindow = glDeviceFor(run) == GlDevice::ChildWindow ? window : saverWindow;
    glDevice = GetDC(glDeviceWindow);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format; // 40
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = static_cast<BYTE>(screenInfo.colourBits);
    format.cDepthBits = 32;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(glDevice, &format);
    checkApi(chosen, "ChoosePixelFormat");
    checkApi(SetPixelFormat(glDevice, chosen, &format), "SetPixelFormat");
    // Overwrites the request with the format really chosen, so the flags tested next are the
    // driver's and not those asked for.
    checkApi(DescribePixelFormat(glDevice, chosen, sizeof format, &format), "DescribePixelFormat");
    // A generic format without acceleration is drawn in software; one with both flags set still
    // counts as accelerated.
    const bool generic = (format.dwFlags & PFD_GENERIC_FORMAT) != 0 &&
                         (format.dwFlags & PFD_GENERIC_ACCELERATED) == 0;
    glContext = wglCreateContext(glDevice);
    checkApi(glContext, "wglCreateContext");
    checkApi(wglMakeCurrent(glDevice, glContext), "wglMakeCurrent");
    hostGlWindowCreated(!generic);
}

// The test switch's frame file, written whole under another name first so that a reader never
// sees half a picture.
void writeFrameFile(const char* file) {
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100 gives
    // 512, so the frame is written.
    if (GetTickCount() - frameWrittenAt < 500) {
        return;
    }
    // Set before the write, so a failed attempt also waits half a second before the next.
    frameWrittenAt = GetTickCount();
    const std::string writing = std::string(file) + ".part";
    if (writeScreenshotBmp(screenInfo.clientWidth, screenInfo.clientHeight, writing.c_str()) ==
        ScreenshotWrite::Written) {
        MoveFileExA(writing.c_str(), file, MOVEFILE_REPLACE_EXISTING);
    }
}

void paint(HWND window) {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    hostPaint();
    if (const char* file = windowsWayFrameFile()) {
        writeFrameFile(file); // before the swap: the back buffer holds the frame just drawn
    }
    SwapBuffers(glDevice);
    EndPaint(window, &paint);
    // BeginPaint validated the window, so without this no further WM_PAINT would come. Paint
    // messages yield to posted ones, so input still gets through.
    InvalidateRect(window, nullptr, FALSE); // the next frame follows at once
}

void tearDown() {
    // Comes first, while the context still exists and the handles are set.
    hostGlWindowDestroying();
    ChangeDisplaySettingsA(nullptr, 0);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(glContext);
    ReleaseDC(glDeviceWindow, glDevice);
    // Cleared so that endGlWindowAfterLoop finds nothing left to destroy.
    glWindow = nullptr;
    glContext = nullptr;
    glDevice = nullptr;
    glDeviceWindow = nullptr;
    PostQuitMessage(0);
    hostGlContextReleased();
}

LRESULT CALLBACK glWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        glWindow = window;
        createContext(window);
        return 0;
    case WM_SIZE:
        // The first size message follows WM_CREATE inside CreateWindowExA, so the context already
        // exists here.
        hostGlWindowSized(LOWORD(lParam), HIWORD(lParam));
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_MOUSEMOVE: {
        // The host swallows motion in the first second, then applies the library's rule.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Screen coordinates match the starting pointer position, which the saver window takes
        // from GetCursorPos.
        ClientToScreen(window, &at);
        hostPointerMoved(at.x, at.y);
        return 0;
    }
    case WM_DESTROY:
        tearDown();
        return 0;
    default:
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
}

} // namespace

void createGlWindow() {
    WNDCLASSA glClass{};
    glClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    glClass.lpfnWndProc = glWindowProc;
    glClass.hInstance = saverInstance;
    glClass.lpszClassName = kGlClass;
    checkApi(RegisterClassA(&glClass), "RegisterClass");
    RECT client{};
    GetClientRect(saverWindow, &client);
    // The result is only checked: WM_CREATE has already stored the handle in glWindow.
    checkApi(CreateWindowExA(
                 0, kGlClass, kGlClass, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                 0, 0, client.right, client.bottom, saverWindow, nullptr, saverInstance, nullptr),
             "CreateWindow");
}

void endGlWindowAfterLoop() {
    if (glWindow != nullptr && IsWindow(glWindow)) {
        // Sends WM_DESTROY directly to the window procedure, so tearDown runs without a message
        // loop.
        DestroyWindow(glWindow);
    }
}

// Needs the GL context current on the calling thread, since both the extension string and
// wglGetProcAddress depend on it.
void platformDisableVsync() {
    using SwapInterval = BOOL(WINAPI*)(int);
    using ExtensionsString = const char*(WINAPI*)();
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    bool listed = listsExtension(extensions, "WGL_EXT_swap_control");
    // Drivers may name WGL extensions only in the separate WGL list, which is itself reached
    // through an extension function.
    if (!listed) {
        if (auto wglExtensions = reinterpret_cast<ExtensionsString>(
                reinterpret_cast<void*>(wglGetProcAddress("wglGetExtensionsStringEXT")))) {
            listed = listsExtension(wglExtensions(), "WGL_EXT_swap_control");
        }
    }
    if (!listed) {
        return;
    }
    if (auto setInterval = reinterpret_cast<SwapInterval>(
            reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")))) {
        // Interval 0 lets SwapBuffers return without waiting for the vertical retrace.
        setInterval(0);
    }
}
