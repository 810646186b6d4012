// The idle watcher's autostart entry as the desktop reads it: GLib's desktop entry launcher (what
// GNOME's session starts autostart entries with) runs the watcher from the path in the entry,
// whatever characters the program's folder holds. (Not a '%': the entry doubles it as desktop
// entries must, yet GLib looks for the program before it undoes the doubling, and refuses it.)
#include <gtest/gtest.h>

#include "platform/posix/idle_autostart.h"

#include <gio/gdesktopappinfo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string readWhole(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits for the launched program to write its record.
std::string recordOnceWritten(const fs::path& record) {
    for (int waited = 0; waited < 5000; waited += 20) {
        const std::string text = readWhole(record);
        if (!text.empty() && text.back() == '\n') {
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

class IdleAutostartEntry : public ::testing::Test {
  protected:
    void SetUp() override {
        char folderTemplate[] = "/tmp/kestrova-idle-entry-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        base = folderTemplate;
    }
    void TearDown() override { fs::remove_all(base); }

    fs::path base;
};

TEST_F(IdleAutostartEntry, TheDesktopsLauncherStartsTheWatcherFromAnyFolder) {
    const std::vector<std::string> folders = {
        "plain",
        "with space",
        "quote \" and 'single'",
        "back\\slash and \\\\ two",
        "dollar $HOME and `date`",
        "tab\tand;semicolon&amp|pipe<less>more~tilde#hash(paren)*star?",
        "new\nline",
        "ünïcödé",
    };
    for (const std::string& name : folders) {
        SCOPED_TRACE(name);
        const fs::path folder = base / name;
        fs::create_directories(folder);
        const fs::path record = base / "record";
        fs::remove(record);
        const fs::path watcher = folder / "kestrova-idle";
        std::ofstream(watcher) << "#!/bin/sh\nprintf '%s|%s\\n' \"$0\" \"$#\" >'" << record.string()
                               << "'\n";
        fs::permissions(watcher, fs::perms::owner_all);
        const fs::path entry = base / "kestrova-idle.desktop";
        std::ofstream(entry) << idleAutostartEntryText(watcher.string());

        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
        EXPECT_NE(info, nullptr) << readWhole(entry);
        if (info == nullptr) {
            continue;
        }
        GError* error = nullptr;
        EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error))
            << (error != nullptr ? error->message : "");
        g_clear_error(&error);
        g_object_unref(info);
        // The program itself, with no argument.
        EXPECT_EQ(recordOnceWritten(record), watcher.string() + "|0\n") << readWhole(entry);
    }
}

} // namespace
