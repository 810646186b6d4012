// libFuzzer target: the settings file parser over arbitrary bytes. Writing one value must make it
// read back as written, leave another value as it was, and give a text that parses to itself.
#include "platform/posix/settings_store_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kSection = "HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova";

bool same(const StoreValue& a, const StoreValue& b) {
    return a.type == b.type && a.dword == b.dword && a.text == b.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    SettingsDocument document = SettingsDocument::parse(input);
    const StoreValue otherBefore = document.find(kSection, "UCA");

    document.set(kSection, "BCS", formatDwordData(42));
    std::string text;
    if (!formatStringData("C:\\Kes \"trova\"", text)) {
        std::abort();
    }
    document.set(kSection, "AppDir", text);

    const StoreValue bcs = document.find(kSection, "BCS");
    const StoreValue appDir = document.find(kSection, "AppDir");
    if (bcs.type != StoreType::Dword || bcs.dword != 42 || appDir.type != StoreType::String ||
        appDir.text != "C:\\Kes \"trova\"") {
        std::abort();
    }
    if (!same(document.find(kSection, "UCA"), otherBefore)) {
        std::abort();
    }
    const std::string written = document.text();
    if (SettingsDocument::parse(written).text() != written) {
        std::abort();
    }
    return 0;
}
