// What every platform's configuration sheet shows and does, written once: the start steps, the
// texts, the check boxes and their settings, the two links and the Help button. The platform
// lays out the controls and reports clicks here.
#pragma once

#include "saver/settings/registry_setting.h"

#include <string>

constexpr const char kSheetCaption[] = " Kestrova";
constexpr const char kIntroductionPageTitle[] = "  Introduction  ";
constexpr int kBannerBitmapId = 145; // 512 x 180 pixels, 24 bits
constexpr const char kEmailLabel[] = "Email:";
constexpr const char kWebLabel[] = "Internet:";

// The configuration mode's start, in this order: counts UCA, reads the affiliate number, counts
// UCC, takes the single-instance lock. False when another sheet is open (or the lock cannot be
// had): nothing is to be shown then, and the start was counted all the same.
bool beginConfiguration();
// After the sheet has closed: deletes what is left in the scene list and gives up the lock.
void endConfiguration();

// "Version 1.0  -  <build date>".
std::string sheetVersionLine();

struct SheetCheckBox {
    int controlId;
    const char* text;
    RegistryFlag* setting;
};
constexpr int kSheetCheckBoxCount = 3;
// In the order they stand on the page, left to right.
extern const SheetCheckBox kSheetCheckBoxes[kSheetCheckBoxCount];
// A box shows checked exactly when its setting is 1 (a stored 2 shows unchecked).
bool sheetBoxChecked(const SheetCheckBox& box);
// A click: the setting becomes the box's new state and is stored at once.
void sheetBoxClicked(const SheetCheckBox& box, bool nowChecked);

struct SheetLink {
    int controlId;
    const char* label; // the text before the link
    const char* text;  // what the link shows
    std::string target;
};
// The web link opens the home page, or the affiliate's when the installer's number is 1 or more.
SheetLink sheetWebLink();
SheetLink sheetMailLink();
// A click on a link: its target opens with the user's default program.
void openSheetLink(const SheetLink& link);

// The Help button: AppDir's help.htm in the browser; a beep when AppDir is empty.
void openHelp();
