// Keeps the software GL driver mapped until the test program ends.
#pragma once

// Mesa's driver keeps a few blocks for its threads until the process ends; tests/lsan.supp
// suppresses them by the driver's module name. Once eglTerminate has unloaded the driver that name
// is gone and the leak checker reports them as coming from an unknown module. Call after a
// context exists; pins every loaded driver module for the rest of the run.
void keepGlDriverLoaded();
