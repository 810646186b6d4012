// Every persistent setting and counter of the saver, named by its value name in the store. All
// are built before main, in this order, and live until the process ends.
#pragma once

#include "saver/settings/registry_setting.h"

extern RegistryFlag VideoHz;                  // exactly 1: frame-rate readout
extern RegistryFlag VsyncEnabled;             // 0: switch vertical sync off at start-up
extern RegistryFlag PermitMonitorPowerSaving; // not 0: leave monitor power saving alone
extern RegistryFlag UseFastCodec;             // exactly 1: faster, lower-quality rendering
extern RegistryFlag ShowTextOverlays;         // exactly 1: the 2-D text overlays are drawn
extern RegistryFlag SidebandData;             // exactly 1: route lines between suns
extern RegistryInt UCA;                       // start counter of the whole program
extern RegistryInt UCS;                       // saver start counter
extern RegistryInt UCC;                       // configuration start counter
extern RegistryInt BCS;                       // above 0: automatic close after so many seconds
extern RegistryInt LowBandwidth;              // kept; nothing depends on it
extern RegistryInt MaxDataResolutionPixels;   // not 0: cap on generated texture sides
extern RegistryInt IPResFailures;             // exactly 947: skip the connection sequence
extern RegistryString AppDir;                 // installation folder, written by the installer
extern RegistryString InstallerFilename;      // installer's file name: the affiliate number
