// Makes the folder of the running program file the process's current directory, so that files
// named relative to it (screenshots, the help page) land beside the program.
#pragma once

// Cuts the program's path at its last separator; when the path cannot be obtained (or has no
// separator) nothing changes.
void setCurrentDirectoryToProgramFolder();
