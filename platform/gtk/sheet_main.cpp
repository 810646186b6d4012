// kestrova-settings: the settings sheet. kestrova runs it in its own place (exec) for /c and for
// no argument, so that the saver itself starts without loading GTK.
#include "platform/gtk/settings_sheet.h"
#include "saver/host/command_line.h"

int main(int argc, char** argv) {
    // The command line kestrova was given: /c:ID names the window to stay in front of.
    const SaverCommand command = parseSaverCommand(argc - 1, argv + 1, nullptr);
    return runSettingsSheet(command.mode == SaverMode::Configure ? command.window : 0);
}
