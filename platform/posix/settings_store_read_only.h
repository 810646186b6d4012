// A program run for something other than the saver (its usage text, a refused command line,
// XScreenSaver's list) reads the settings but makes or changes no settings file or folder.
#pragma once

// From now on the store of this process only reads. Call before the settings are loaded (they
// load before main: from a constructor that runs first).
void leaveSettingsFilesAlone();

// A command that stores one value of its own (kestrova --idle MINUTES) writes it through again,
// once the loading, and with it the write-back of every value, is over.
void writeSettingsFilesAgain();
