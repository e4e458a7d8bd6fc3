#pragma once

// The program's own icons and click sounds (resources/resource_ids.h), built into it from
// the same files the Windows resource script binds.

#include <cstddef>
#include <cstdint>
#include <span>

// The bytes of a resource as its file holds them; empty for an id that is none.
std::span<const uint8_t> embeddedResource(int resourceId);
