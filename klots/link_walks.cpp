#include "klots/link_walks.h"

#include <box2d/b2_body.h>

#include <optional>

namespace {

// Which of a klot's vertical links leads away from the row and which leads back to it.
struct Vertical {
    Klot* Klot::*away;
    Klot* Klot::*back;
};
constexpr Vertical DOWNWARD{&Klot::below, &Klot::above};
constexpr Vertical UPWARD{&Klot::above, &Klot::below};

template <typename Visit>
void gridWalk(Klot* start, PixelPoint at, Visit visit) {
    walkAssembly(start, at, StartRule::Tested, always, visit, gridStep);
}

// The walk from a klot of the part beyond the row: true when that part, as far as it is
// reached through klots not yet walked, never reaches back through the row's far side.
// Written as a loop over explicit frames so that a large part cannot exhaust the stack;
// each klot is entered once, so the walk ends on any graph.
bool isSeparate(Klot* start, const KlotSet& row, Vertical vertical) {
    enum Stage { Away, Left, Right, Back, Done };
    struct Frame {
        Klot* klot;
        Stage stage;
    };
    KlotSet walked{start};
    const auto inRow = [&row](const Klot* k) { return row.contains(k); };
    const auto unwalked = [&walked](const Klot* k) { return !walked.contains(k); };
    std::vector<Frame> stack;
    stack.push_back({start, Away});
    // The answer of the frame just finished, for the frame below it.
    bool childAnswered = false;
    bool childResult = false;

    while (true) {
        Frame& frame = stack.back();
        std::optional<bool> result;
        if (childAnswered) {
            childAnswered = false;
            // After the back link the answer is the child's; after the others a failed
            // child fails this klot too.
            if (frame.stage == Done || !childResult) {
                result = childResult;
            }
        }
        Klot* next = nullptr;
        while (!result && next == nullptr) {
            Klot* k = frame.klot;
            switch (frame.stage) {
                case Away: {
                    frame.stage = Left;
                    Klot* a = k->*vertical.away;
                    if (a != nullptr && inRow(a)) {
                        result = false;
                    } else if (a != nullptr && unwalked(a)) {
                        next = a;
                    }
                    break;
                }
                case Left:
                case Right: {
                    Klot* s = frame.stage == Left ? k->left : k->right;
                    frame.stage = frame.stage == Left ? Right : Back;
                    if (s != nullptr && inRow(s)) {
                        result = true;
                    } else if (s != nullptr && unwalked(s)) {
                        next = s;
                    }
                    break;
                }
                case Back: {
                    frame.stage = Done;
                    Klot* b = k->*vertical.back;
                    if (b == nullptr || inRow(b) || !unwalked(b)) {
                        result = true;
                    } else {
                        next = b;
                    }
                    break;
                }
                case Done:
                    result = true;
                    break;
            }
        }
        if (next != nullptr) {
            walked.insert(next);
            stack.push_back({next, Away});
            continue;
        }
        stack.pop_back();
        if (stack.empty()) {
            return *result;
        }
        childAnswered = true;
        childResult = *result;
    }
}

bool canDetach(Klot* p, Vertical vertical) {
    const std::vector<Klot*> row = rowOf(p);
    const KlotSet rowSet(row.begin(), row.end());
    bool found = false;
    for (Klot* r : row) {
        Klot* part = r->*vertical.away;
        if (part == nullptr) {
            continue;
        }
        found = true;
        if (!isSeparate(part, rowSet, vertical)) {
            return false;
        }
    }
    return found;
}

}  // namespace

std::vector<Klot*> rowOf(Klot* p) {
    std::vector<Klot*> row;
    KlotSet taken{p};
    for (Klot* k = p->left; k != nullptr && taken.insert(k); k = k->left) {
        row.push_back(k);
    }
    row.push_back(p);
    for (Klot* k = p->right; k != nullptr && taken.insert(k); k = k->right) {
        row.push_back(k);
    }
    return row;
}

std::vector<Klot*> assemblyOf(Klot* start) {
    std::vector<Klot*> klots;
    walkAssembly(start, StartRule::Entered, always, [&klots](Klot* k) { klots.push_back(k); });
    return klots;
}

KlotSet assemblySetOf(Klot* start) {
    const std::vector<Klot*> klots = assemblyOf(start);
    return KlotSet(klots.begin(), klots.end());
}

void linkLeft(Klot* k, Klot* other, bool place) {
    k->left = other;
    // Placed before the link is made: only other's own assembly moves. Its bodies, if any,
    // are left to be rebuilt, as the link gives the joined assembly one body anyway.
    if (place) {
        gridWalk(other, {k->pos.x - GRID_X, k->pos.y}, [](Klot* n, PixelPoint p) { n->pos = p; });
        layoutDraw(other, k->drawPos.x - GRID_X, k->drawPos.y);
    }
    other->right = k;
}

void linkRight(Klot* k, Klot* other) {
    k->right = other;
    other->left = k;
}

void linkAbove(Klot* k, Klot* other) {
    k->above = other;
    other->below = k;
}

void linkBelow(Klot* k, Klot* other) {
    k->below = other;
    other->above = k;
}

void setDragState(Klot* k, DragState state) {
    walkAssembly(k, StartRule::Tested, always, [state](Klot* n) { n->dragState = state; });
}

void moveTo(Klot* k, int32_t x, int32_t y, int32_t screenHeight) {
    // Every klot of a consistent assembly puts its body in the same place, so the body is
    // teleported once, from the first of its klots the walk reaches; repeating it per klot
    // would cost a proxy update of every shape for every klot.
    const b2Body* placed = nullptr;
    gridWalk(k, {x, y}, [&placed, screenHeight](Klot* n, PixelPoint p) {
        n->pos = p;
        if (n->hasBody() && n->body != placed) {
            n->body->SetTransform(bodyPointFor(p, screenHeight) - n->bodyOffset, 0.0f);
            n->body->SetLinearVelocity({0.0f, 0.0f});
            placed = n->body;
        }
    });
}

void layoutDraw(Klot* k, int32_t x, int32_t y) {
    gridWalk(k, {x, y}, [](Klot* n, PixelPoint p) { n->drawPos = p; });
}

bool canDetachBelow(Klot* k) {
    return canDetach(k, DOWNWARD);
}

bool canDetachAbove(Klot* k) {
    return canDetach(k, UPWARD);
}
