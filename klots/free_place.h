#pragma once

struct KlotStore;
struct PlayArea;

// Moves apart assemblies whose klots sit inside klots of others, as a file or a spawn may
// place them: in store order, each assembly whose faces overlap one placed before it by 4 pixels or
// more across and down goes, whole, to the nearest place inside the area where no box of its klots
// touches a box placed before. One that finds no such place stays where it is. The moved
// assemblies' bodies are released for the next update to build anew. True when any moved.
bool moveApartOverlaps(KlotStore& store, const PlayArea& area);
