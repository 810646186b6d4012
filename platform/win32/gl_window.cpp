#include "platform/win32/gl_window.h"

#include "platform/platform.h"
#include "platform/win32/screen_saver.h"
#include "saver/host/diagnostics.h"
#include "saver/host/extension_list.h"
#include "saver/host/host_events.h"
#include "saver/host/saver_window.h"
#include "saver/host/screen_info.h"

#include <windowsx.h>

#include <GL/gl.h>

namespace {

const char kGlClass[] = "Kestrova";

HDC glDevice = nullptr;
HGLRC glContext = nullptr;

void createContext() {
    // The picture goes through the saver window's device context, which this window covers
    // exactly. Wine (8) shows OpenGL drawn into a top-level window but loses what it copies out
    // of a GL child window, so a child's own context would stay off screen there; on Windows the
    // two give the same picture, as the saver window does not clip its children. This window
    // still owns the context, draws every frame from its paint message and ends it all.
    glDevice = GetDC(saverWindow); // that class has its own device context: kept for the run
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
    checkApi(DescribePixelFormat(glDevice, chosen, sizeof format, &format), "DescribePixelFormat");
    const bool generic = (format.dwFlags & PFD_GENERIC_FORMAT) != 0 &&
                         (format.dwFlags & PFD_GENERIC_ACCELERATED) == 0;
    glContext = wglCreateContext(glDevice);
    checkApi(glContext, "wglCreateContext");
    checkApi(wglMakeCurrent(glDevice, glContext), "wglMakeCurrent");
    hostGlWindowCreated(!generic);
}

void paint(HWND window) {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    hostPaint();
    SwapBuffers(glDevice);
    EndPaint(window, &paint);
    InvalidateRect(window, nullptr, FALSE); // the next frame follows at once
}

void tearDown() {
    hostGlWindowDestroying();
    ChangeDisplaySettingsA(nullptr, 0);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(glContext);
    ReleaseDC(saverWindow, glDevice);
    glContext = nullptr;
    glDevice = nullptr;
    PostQuitMessage(0);
    hostGlContextReleased();
}

LRESULT CALLBACK glWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        createContext();
        return 0;
    case WM_SIZE:
        hostGlWindowSized(LOWORD(lParam), HIWORD(lParam));
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_MOUSEMOVE: {
        // The host swallows motion in the first second, then applies the library's rule.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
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
    checkApi(CreateWindowExA(
                 0, kGlClass, kGlClass, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                 0, 0, client.right, client.bottom, saverWindow, nullptr, saverInstance, nullptr),
             "CreateWindow");
}

void platformDisableVsync() {
    using SwapInterval = BOOL(WINAPI*)(int);
    using ExtensionsString = const char*(WINAPI*)();
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    bool listed = listsExtension(extensions, "WGL_EXT_swap_control");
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
        setInterval(0);
    }
}
