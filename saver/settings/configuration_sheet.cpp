#include "saver/settings/configuration_sheet.h"

#include "common/affiliate_number.h"
#include "common/product.h"
#include "common/program_folder.h"
#include "platform/platform.h"
#include "saver/scene/scene_object.h"
#include "saver/settings/settings.h"

#include <cstdio>

namespace {

constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 0;
constexpr const char kInstanceLockFormat[] = "Tavrenith %s Mutex";

int affiliate = 0; // of this configuration start; 0 when the installer's name has none

} // namespace

const SheetCheckBox kSheetCheckBoxes[kSheetCheckBoxCount] = {
    {1155, "Show Text Overlays", &ShowTextOverlays},
    {1154, "Allow monitor power saving", &PermitMonitorPowerSaving},
    {1153, "Use fast video codecs (lower quality)", &UseFastCodec},
};

bool beginConfiguration() {
    UCA.increment();
    affiliate = affiliateNumber(InstallerFilename.get(), 0);
    UCC.increment();
    char lockName[200];
    std::snprintf(lockName, sizeof lockName, kInstanceLockFormat, kProductName);
    return platformTakeInstanceLock(lockName);
}

void endConfiguration() {
    sceneList.destroyAll();
    platformReleaseInstanceLock();
}

std::string sheetVersionLine() {
    char line[100];
    std::snprintf(line, sizeof line, "Version %d.%d  -  %s", kMajorVersion, kMinorVersion,
                  __DATE__);
    return line;
}

bool sheetBoxChecked(const SheetCheckBox& box) {
    return box.setting->value == 1;
}

void sheetBoxClicked(const SheetCheckBox& box, bool nowChecked) {
    box.setting->set(nowChecked);
}

SheetLink sheetWebLink() {
    SheetLink link{1011, kWebLabel, kWebAddress, kHomePageAddress};
    if (affiliate >= 1) {
        char target[1000];
        std::snprintf(target, sizeof target, kAffiliateHomePageFormat, affiliate);
        link.target = target;
    }
    return link;
}

SheetLink sheetMailLink() {
    return {1012, kEmailLabel, kContactEmailAddress, std::string("mailto:") + kContactEmailAddress};
}

void openSheetLink(const SheetLink& link) {
    platformOpenWithShell(link.target.c_str()); // failures are ignored: nothing to tell
}

void openHelp() {
    const std::string folder = AppDir.get();
    std::string page;
    if (folder.empty()) {
        // Without AppDir, a platform that installs a help page of its own opens that one.
        if (!platformInstalledHelpPage(page)) {
            platformBeep(BeepKind::Default);
            return;
        }
        setCurrentDirectoryToProgramFolder();
    } else {
        setCurrentDirectoryToProgramFolder();
        page = folder + platformPathSeparator() + "help.htm";
        // The user's AppDir outlives a move or removal of the install by another account (the
        // setup changes only its own copies): the installed page serves while this one is gone.
        std::string installed;
        if (!platformFileExists(page) && platformInstalledHelpPage(installed)) {
            page = installed;
        }
    }
    platformOpenWithShell(page.c_str());
}
