#pragma once

// Snapping and splitting: where a dragged assembly may join another, showing it there, the
// join itself, and the split of a row from what hangs below or stands above it.

#include "klots/klot.h"
#include "klots/link_walks.h"

#include <optional>

struct KlotStore;

// What a snap search found: the dragged klot `from` and the target klot `to` of another
// assembly, and the side of `from` on which the last candidate lies.
struct SnapMatch {
    Side side = Side::Below;
    Klot* from = nullptr;
    Klot* to = nullptr;
};

// Where `other` lies as a snap target of k (Below or Above), if it is one.
std::optional<Side> snapSideTo(const Klot* k, const Klot* other);

// Searches a snap target for start's assembly: the target is made static, every klot of the
// assembly records the target klots it would link to, and the assembly is shown snapped to
// the target. Nothing (and no candidates left behind) when there is none.
std::optional<SnapMatch> findSnap(const KlotStore& store, Klot* start);

// Joins k's assembly to the match's target through the recorded candidates: the target keeps
// its place, everything joined to it is laid out on the grid from it, and a click plays.
void attach(KlotStore& store, Klot* k, const SnapMatch& match);

// Cuts the row of k from what hangs below it (or stands above it), with a click.
void detachBelow(KlotStore& store, Klot* k);
void detachAbove(KlotStore& store, Klot* k);
