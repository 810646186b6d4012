#pragma once

// True when the current GL context renders in software (Mesa's llvmpipe, softpipe, swrast): the
// Linux counterpart of a generic, unaccelerated pixel format.
bool currentContextIsSoftware();
