// The one seam between the portable saver and an operating system. Every platform directory
// (headless, x11, win32) implements all of these; the link picks exactly one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

// ---- Clocks ------------------------------------------------------------------------------------

// High-resolution monotonic counter and its ticks per second (the frame clock's source).
int64_t platformCounter();
int64_t platformCounterFrequency();
// Milliseconds of a monotonic clock as a wrapping 32-bit count (timeGetTime / GetTickCount).
uint32_t platformMilliseconds();
// Seconds since 1970-01-01 UTC (time(NULL)).
int64_t platformWallClockSeconds();

// ---- Feedback ----------------------------------------------------------------------------------

enum class BeepKind { Default, Warning };
void platformBeep(BeepKind kind);

enum class MessageIcon { Stop, Warning };
// Shows a message and waits until the user has seen it (message box, dialog or standard error).
void platformShowMessage(const char* caption, const char* text, MessageIcon icon);

// The last error code of a failed system call on this thread (GetLastError on Windows).
uint32_t platformLastError();
void platformSetLastError(uint32_t code);

// ---- Shell -------------------------------------------------------------------------------------

// Opens a web address, mail address or file with the user's default program. Never through a
// shell command line. Returns false when nothing could be started.
bool platformOpenWithShell(const char* target);
// Starts the saver's configuration sheet in a process of its own (the "config" verb).
bool platformOpenConfiguration();
// Applies the "config" verb to the saver's program file `saverFileName` ("Kestrova.scr"): the
// shell resolves the bare name; Linux starts the saver that lies beside the running program with
// /c. For saverconfig.
bool platformOpenSaverConfiguration(const char* saverFileName);
// The Windows version class of the running system (0..8), for the F1/F key rule.
int platformVersionClass();

// ---- Program folder ----------------------------------------------------------------------------

// Full path of the running program file; false when it cannot be obtained.
bool platformProgramFilePath(std::string& path);
// The separator that ends the folder part of platformProgramFilePath.
char platformPathSeparator();
bool platformSetCurrentDirectory(const char* folder);
// The help page installed with the program, for Help when no AppDir is stored or the stored one
// has no help page (the install was moved or removed since); false when there is none. Windows:
// the page in the machine-wide copy of AppDir that the setup writes; Linux: the package's data
// folder.
bool platformInstalledHelpPage(std::string& path);
// Whether `path` names a file (not a folder) that exists (GetFileAttributes).
bool platformFileExists(const std::string& path);

// ---- Single instance ---------------------------------------------------------------------------

// Takes the lock `name` that keeps a second configuration sheet from opening (a named mutex;
// Linux: flock on a file in $XDG_RUNTIME_DIR, else the temp folder). False when another process
// holds it or it cannot be made. Held until released or the process ends.
bool platformTakeInstanceLock(const char* name);
void platformReleaseInstanceLock();

// ---- Saver window ------------------------------------------------------------------------------

// Asks the saver's own top-level window to close (posted, handled by the message loop).
void platformRequestClose();
// Switches vertical sync off for the current GL context, when the driver offers the extension.
void platformDisableVsync();

// ---- Monitor power saving ----------------------------------------------------------------------

bool platformPowerOffActive();
void platformSetPowerOffActive(bool active);
bool platformLowPowerActive();
void platformSetLowPowerActive(bool active);

// ---- Cloud worker ------------------------------------------------------------------------------

// Called when the cloud worker has not ended within its time after the stop request. Returns true
// when the thread is gone afterwards (its buffers may be freed), false when it may still run.
bool platformForceEndThread(std::thread& worker);

// ---- Settings store (the registry key) ---------------------------------------------------------

// An open key of the settings store; null when it could not be opened or created.
struct StoreKey;

enum class StoreType { Missing, Dword, String, Other };

struct StoreValue {
    StoreType type = StoreType::Missing;
    uint32_t dword = 0;
    std::string text;
};

// Creates the key (a path like "Software\Tavrenith\Kestrova") when missing and opens it. While
// a key is open no other process changes it (keep it open only for a few reads and writes).
StoreKey* platformStoreOpen(const char* keyPath);
void platformStoreClose(StoreKey* key);
bool platformStoreRead(StoreKey* key, const char* name, StoreValue& value);
bool platformStoreWriteDword(StoreKey* key, const char* name, uint32_t value);
bool platformStoreWriteString(StoreKey* key, const char* name, const char* text);
// Reads the stored DWORD (or `fallback` when there is none), adds `delta` and writes the sum back
// in one step that no other process can interleave; the sum is returned in `result` even when
// the write fails.
bool platformStoreAddDword(StoreKey* key, const char* name, uint32_t fallback, uint32_t delta,
                           uint32_t& result);

// ---- Embedded resources ------------------------------------------------------------------------

struct ResourceBytes {
    const unsigned char* data = nullptr;
    size_t size = 0;
};
// Finds an image resource of the program by type name (matched without regard to case) and id.
bool platformFindResource(const char* type, int id, ResourceBytes& bytes);
