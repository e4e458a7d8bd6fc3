#pragma once

// The layer shell's generated client code names a request argument `namespace`, a C++ keyword.
#define namespace layer_namespace
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#undef namespace
