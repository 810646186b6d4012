#include "saver/settings/settings.h"

#include "common/key_path.h"

// Built in this order, in this one file, so that the order is fixed and the first one creates
// the key.
RegistryFlag VideoHz(kKeyPath, "VideoHz", false);
RegistryFlag VsyncEnabled(kKeyPath, "VsyncEnabled", true);
RegistryFlag PermitMonitorPowerSaving(kKeyPath, "PermitMonitorPowerSaving", false);
RegistryFlag UseFastCodec(kKeyPath, "UseFastCodec", false);
RegistryFlag ShowTextOverlays(kKeyPath, "ShowTextOverlays", true);
RegistryFlag SidebandData(kKeyPath, "SidebandData", false);
RegistryInt UCA(kKeyPath, "UCA", 0);
RegistryInt UCS(kKeyPath, "UCS", 0);
RegistryInt UCC(kKeyPath, "UCC", 0);
RegistryInt BCS(kKeyPath, "BCS", 0);
RegistryInt LowBandwidth(kKeyPath, "LowBandwidth", 0);
RegistryInt MaxDataResolutionPixels(kKeyPath, "MaxDataResolutionPixels", 0);
RegistryInt IPResFailures(kKeyPath, "IPResFailures", 0);
RegistryString AppDir(kKeyPath, "AppDir", "");
RegistryString InstallerFilename(kKeyPath, "InstallerFilename", "");
