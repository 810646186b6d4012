// The configuration mode on Windows: the library's dialog from template 2003 is only a launching
// point. It runs the portable start steps and, when no other sheet is open, a property sheet with
// the Introduction page (template 119) in its place. What the page shows and does comes from the
// portable sheet; this file lays it on comctl32 and the dialog manager.
#include "platform/win32/screen_saver.h"
#include "saver/settings/configuration_sheet.h"

#include <commctrl.h>
#include <prsht.h>

#include <string>

namespace {

constexpr int kPageTemplate = 119;
constexpr int kVersionLineId = 1074;
constexpr int kOkButtonShift = 106; // pixels to the left, into the place of the hidden Cancel
constexpr int kLinkCursorId = 106;  // the hand-shaped link pointer in winhlp32.exe
constexpr UINT kWindowsFolderCapacity = 360;

struct LinkRecord {
    SheetLink link;
    HWND page = nullptr;
    HWND control = nullptr;
    HCURSOR cursor = nullptr;
};

LinkRecord webLink;
LinkRecord mailLink;
HFONT linkFont = nullptr;

// The hand cursor of the system's help program; none when it cannot be had.
HCURSOR loadLinkCursor() {
    char folder[kWindowsFolderCapacity];
    const UINT length = GetWindowsDirectoryA(folder, kWindowsFolderCapacity);
    if (length == 0 || length >= kWindowsFolderCapacity) {
        return nullptr; // unreadable, or longer than the folder may be
    }
    const std::string path = std::string(folder, length) + "\\winhlp32.exe";
    // Only its resources are wanted: loaded as data, none of its code runs.
    HMODULE help = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (help == nullptr) {
        return nullptr;
    }
    HCURSOR copy = nullptr;
    if (HCURSOR hand = LoadCursorA(help, MAKEINTRESOURCEA(kLinkCursorId))) {
        copy = CopyIcon(hand);
    }
    FreeLibrary(help);
    return copy;
}

void holdLink(LinkRecord& record, HWND page, SheetLink link) {
    record.link = std::move(link);
    record.page = page;
    record.control = GetDlgItem(page, record.link.controlId);
    record.cursor = loadLinkCursor();
}

void dropLink(LinkRecord& record) {
    if (record.cursor != nullptr) {
        DestroyCursor(record.cursor);
        record.cursor = nullptr;
    }
}

bool pointerOver(const LinkRecord& record) {
    RECT area{};
    POINT pointer{};
    return record.control != nullptr && GetCursorPos(&pointer) &&
           GetWindowRect(record.control, &area) && PtInRect(&area, pointer);
}

bool setLinkCursor(HWND page) {
    for (const LinkRecord* record : {&webLink, &mailLink}) {
        if (record->cursor != nullptr && pointerOver(*record)) {
            SetCursor(record->cursor);
            SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
            return true;
        }
    }
    return false;
}

// Links: pure blue, underlined in the page's font, on a transparent background.
INT_PTR colourLink(HWND page, HDC device, HWND control) {
    if (control != webLink.control && control != mailLink.control) {
        return FALSE;
    }
    if (linkFont == nullptr) {
        LOGFONTA face{};
        auto pageFont = reinterpret_cast<HFONT>(SendMessageA(page, WM_GETFONT, 0, 0));
        if (pageFont != nullptr && GetObjectA(pageFont, sizeof face, &face) != 0) {
            face.lfUnderline = TRUE;
            linkFont = CreateFontIndirectA(&face);
        }
    }
    SetTextColor(device, RGB(0, 0, 255));
    SetBkMode(device, TRANSPARENT);
    if (linkFont != nullptr) {
        SelectObject(device, linkFont);
    }
    return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
}

INT_PTR pageCommand(HWND page, int id, int code) {
    for (const LinkRecord* record : {&webLink, &mailLink}) {
        if (id == record->link.controlId) {
            if (code == STN_CLICKED) {
                openSheetLink(record->link);
            }
            return FALSE;
        }
    }
    for (const SheetCheckBox& box : kSheetCheckBoxes) {
        if (id == box.controlId) {
            sheetBoxClicked(box, IsDlgButtonChecked(page, id) == BST_CHECKED);
            return FALSE;
        }
    }
    return TRUE;
}

INT_PTR CALLBACK introductionPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(page, kVersionLineId, sheetVersionLine().c_str());
        for (const SheetCheckBox& box : kSheetCheckBoxes) {
            CheckDlgButton(page, box.controlId, sheetBoxChecked(box) ? BST_CHECKED : BST_UNCHECKED);
        }
        holdLink(webLink, page, sheetWebLink());
        holdLink(mailLink, page, sheetMailLink());
        return TRUE;
    case WM_SETCURSOR:
        return setLinkCursor(page) ? TRUE : FALSE;
    case WM_CTLCOLORSTATIC:
        return colourLink(page, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
        return pageCommand(page, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == static_cast<UINT>(PSN_HELP)) {
            openHelp();
            return FALSE;
        }
        return TRUE;
    case WM_DESTROY:
        dropLink(webLink);
        dropLink(mailLink);
        if (linkFont != nullptr) {
            DeleteObject(linkFont);
            linkFont = nullptr;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Once the sheet has its window: Cancel goes, OK moves into its place, so OK and Help remain.
int CALLBACK sheetCreated(HWND sheet, UINT, LPARAM) {
    if (sheet == nullptr) {
        return 0;
    }
    if (HWND cancel = GetDlgItem(sheet, IDCANCEL)) {
        EnableWindow(cancel, FALSE);
        ShowWindow(cancel, SW_HIDE);
    }
    if (HWND ok = GetDlgItem(sheet, IDOK)) {
        RECT area{};
        GetWindowRect(ok, &area);
        MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&area), 2);
        SetWindowPos(ok, nullptr, area.left - kOkButtonShift, area.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

void runSheet() {
    PROPSHEETPAGEA page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USETITLE | PSP_HASHELP;
    page.hInstance = saverInstance;
    page.pszTemplate = MAKEINTRESOURCEA(kPageTemplate);
    page.pfnDlgProc = introductionPage;
    page.pszTitle = kIntroductionPageTitle;

    PROPSHEETHEADERA sheet{};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP | PSH_USECALLBACK;
    sheet.hwndParent = nullptr; // the window that started the mode stays usable
    sheet.hInstance = saverInstance;
    sheet.pszCaption = kSheetCaption;
    sheet.nPages = 1;
    sheet.nStartPage = 0;
    sheet.ppsp = &page;
    sheet.pfnCallback = sheetCreated;
    PropertySheetA(&sheet);
}

} // namespace

BOOL WINAPI RegisterDialogClasses(HANDLE) {
    return TRUE;
}

INT_PTR WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        if (!beginConfiguration()) {
            EndDialog(dialog, 1); // another sheet is open: nothing is shown
            return TRUE;
        }
        InitCommonControls();
        EndDialog(dialog, 1); // closes when this returns, never shown
        runSheet();
        return TRUE;
    case WM_DESTROY:
        endConfiguration();
        return FALSE;
    default:
        return FALSE;
    }
}
