// Where the preview window goes: a visible child of the window it is shown in, as the screen
// saver library makes it. Wine (8) never puts a child window of one process inside another
// process's window on the screen (the child gets no X drawable, so neither GDI nor GL output
// reaches it). Only there, under Wine with a host window of another process, the preview is a
// top-level window instead, without activation, owned by the host's top-level window and laid
// exactly over the host's client area; it then follows the host as a child would: it moves with
// it, hides while the host is hidden or minimised, and ends when the host window is gone.
#pragma once

#include <windows.h>

struct PreviewPlace {
    HWND parent = nullptr; // the host (a child), or the host's top-level window (the owner)
    DWORD style = 0;
    DWORD exStyle = 0;
    POINT at{};   // in the host's client area, or on the screen
    SIZE size{};  // the host's client area
    bool onTop{}; // a top-level window over the host, shown by previewWindowMade
};

// How to make the preview window for this host.
PreviewPlace previewPlace(HWND host);
// Once the window exists: a top-level preview is shown without taking the activation and starts
// following its host. Nothing for a child.
void previewWindowMade(HWND preview, HWND host, const PreviewPlace& place);
// Called after every message of the loop, cheap: a top-level preview catches up with its host
// (a few times a second) and is destroyed once the host window is gone. Nothing otherwise.
void followPreviewHost();
