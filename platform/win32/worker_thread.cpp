// A cloud worker that has not ended in its time is ended by force, so its buffer can be freed.
#include "platform/platform.h"

#include <windows.h>

#include <pthread.h>

bool platformForceEndThread(std::thread& worker) {
    if (!worker.joinable()) {
        return true;
    }
    const HANDLE handle = static_cast<HANDLE>(pthread_gethandle(worker.native_handle()));
    if (handle == nullptr || TerminateThread(handle, 1) == 0) {
        worker.detach();
        return false;
    }
    WaitForSingleObject(handle, INFINITE);
    // The thread library's record of a thread ended this way is not trusted to join.
    worker.detach();
    return true;
}
