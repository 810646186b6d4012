// Uses the saver's settings from a process of its own, for the tests that need several processes
// on one store or a writer killed in the middle of its work.
//
//   settings_store_helper show                  prints every setting as "name value"
//   settings_store_helper increment NAME COUNT  increments the counter NAME COUNT times
//   settings_store_helper write-forever         sets BCS and then LowBandwidth to 1, 2, 3, ...,
//                                               printing each number once both are written
#include "saver/settings/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

RegistryInt* counterNamed(const char* name) {
    RegistryInt* counters[] = {&UCA, &UCS, &UCC};
    for (RegistryInt* counter : counters) {
        if (std::strcmp(counter->valueName, name) == 0) {
            return counter;
        }
    }
    return nullptr;
}

void show() {
    const RegistryFlag* flags[] = {&VideoHz,      &VsyncEnabled,     &PermitMonitorPowerSaving,
                                   &UseFastCodec, &ShowTextOverlays, &SidebandData};
    const RegistryInt* numbers[] = {
        &UCA, &UCS, &UCC, &BCS, &LowBandwidth, &MaxDataResolutionPixels, &IPResFailures};
    for (const RegistryFlag* flag : flags) {
        std::printf("%s %d\n", flag->valueName, flag->value);
    }
    for (const RegistryInt* number : numbers) {
        std::printf("%s %d\n", number->valueName, number->get());
    }
    std::printf("AppDir %s\nInstallerFilename %s\n", AppDir.get(), InstallerFilename.get());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "show") == 0) {
        show();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "increment") == 0) {
        RegistryInt* counter = counterNamed(argv[2]);
        if (counter == nullptr) {
            return 2;
        }
        for (long i = std::strtol(argv[3], nullptr, 10); i > 0; --i) {
            counter->increment();
        }
        std::printf("%d\n", counter->get());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "write-forever") == 0) {
        for (int32_t i = 1;; ++i) {
            BCS.set(i);
            LowBandwidth.set(i);
            std::printf("%d\n", i);
            std::fflush(stdout);
        }
    }
    std::fprintf(stderr, "usage: settings_store_helper show | increment NAME COUNT | "
                         "write-forever\n");
    return 2;
}
