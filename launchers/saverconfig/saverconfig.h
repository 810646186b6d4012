// saverconfig: opens the saver's configuration sheet through the "config" verb on the saver's
// program file. Its arguments change nothing; it always ends with 0.
#pragma once

int runSaverConfig();
