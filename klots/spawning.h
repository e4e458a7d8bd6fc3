#pragma once

struct KlotStore;

// A first start's scene: 100 rows of one to four linked klots at random places, in random
// colours, added to the store.
void spawn(KlotStore& store);
