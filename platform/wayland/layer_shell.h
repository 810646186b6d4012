// The layer-shell protocol's client code. Its header names a parameter "namespace", a word C++
// keeps for itself; it is renamed while the header is read.
#pragma once

#define namespace surface_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
