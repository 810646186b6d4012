// Keeps the GL driver mapped until the program ends.
#pragma once

// Mesa's driver keeps a few blocks for its threads until the process ends; the sanitizer run
// suppresses them by the driver's module name. Once eglTerminate has unloaded the driver that name
// is gone and the leak checker reports them as coming from an unknown module. Called when a
// context exists; pins every loaded driver module for the rest of the run.
void keepGlDriverLoaded();
