#pragma once

struct Klot;

// The klot's drawing steps carried out one by one through the raster primitives: the same
// pixels that Klot::draw writes from its cached sprites, one step after another. For
// checking the fast path against the plain one.
void drawKlotWithPrimitives(const Klot& k);
