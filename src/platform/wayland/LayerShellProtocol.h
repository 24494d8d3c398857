#pragma once

// The headers the generated code includes, read first and without the renaming
// below: their C++ parts (through <math.h>) open namespaces of their own.
#include <wayland-client.h>

#include <stddef.h>
#include <stdint.h>

// The generated layer-shell client code, for C++: the protocol names an
// argument "namespace", which is a keyword here.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
