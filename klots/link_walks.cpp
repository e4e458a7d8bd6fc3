#include "klots/link_walks.h"

#include <box2d/b2_body.h>

#include <optional>

namespace {

constexpr int32_t ROW_MARK = 1;
constexpr int32_t FIRST_SEPARATION_MARK = 3;

// Which of a klot's vertical links leads away from the row and which leads back to it.
struct Vertical {
    Klot* Klot::*away;
    Klot* Klot::*back;
};
constexpr Vertical DOWNWARD{&Klot::below, &Klot::above};
constexpr Vertical UPWARD{&Klot::above, &Klot::below};

template <typename Visit>
void gridWalk(Klot* start, PixelPoint at, Visit visit) {
    walkAssembly(
        start, at, StartRule::Tested, [](const Klot* k) { return k->mark == 0; },
        [&](Klot* k, PixelPoint p) {
            k->mark = 1;
            visit(k, p);
        },
        gridStep);
}

// The walk from a klot of the part beyond the row: true when that part, as far as it is
// reached through klots not yet walked with mark n, never reaches back through the row's
// far side. Written as a loop over explicit frames so that a large part cannot exhaust the
// stack; each klot is entered once per mark value, so the walk ends on any graph.
bool isSeparate(Klot* start, int32_t n, Vertical vertical) {
    enum Stage { Away, Left, Right, Back, Done };
    struct Frame {
        Klot* klot;
        Stage stage;
    };
    std::vector<Frame> stack;
    start->mark = n;
    stack.push_back({start, Away});
    std::optional<bool> childResult;

    while (true) {
        Frame& frame = stack.back();
        std::optional<bool> result;
        if (childResult) {
            const bool child = *childResult;
            childResult.reset();
            // After the back link the answer is the child's; after the others a failed
            // child fails this klot too.
            if (frame.stage == Done || !child) {
                result = child;
            }
        }
        Klot* next = nullptr;
        while (!result && next == nullptr) {
            Klot* k = frame.klot;
            switch (frame.stage) {
                case Away: {
                    frame.stage = Left;
                    Klot* a = k->*vertical.away;
                    if (a != nullptr && a->mark == ROW_MARK) {
                        result = false;
                    } else if (a != nullptr && a->mark != n) {
                        next = a;
                    }
                    break;
                }
                case Left:
                case Right: {
                    Klot* s = frame.stage == Left ? k->left : k->right;
                    frame.stage = frame.stage == Left ? Right : Back;
                    if (s != nullptr && s->mark == ROW_MARK) {
                        result = true;
                    } else if (s != nullptr && s->mark != n) {
                        next = s;
                    }
                    break;
                }
                case Back: {
                    frame.stage = Done;
                    Klot* b = k->*vertical.back;
                    if (b == nullptr || b->mark == ROW_MARK || b->mark == n) {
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
            next->mark = n;
            stack.push_back({next, Away});
            continue;
        }
        stack.pop_back();
        if (stack.empty()) {
            return *result;
        }
        childResult = result;
    }
}

bool canDetach(Klot* p, Vertical vertical) {
    int32_t n = FIRST_SEPARATION_MARK - 1;
    bool found = false;
    bool separate = true;
    for (Klot* r : markRow(p)) {
        Klot* part = r->*vertical.away;
        if (part == nullptr) {
            continue;
        }
        ++n;
        found = true;
        if (!isSeparate(part, n, vertical)) {
            separate = false;
            break;
        }
    }
    p->setMark(0);
    return found && separate;
}

}  // namespace

std::vector<Klot*> markRow(Klot* p) {
    std::vector<Klot*> row;
    p->mark = ROW_MARK;
    for (Klot* k = p->left; k != nullptr && k->mark != ROW_MARK; k = k->left) {
        k->mark = ROW_MARK;
        row.push_back(k);
    }
    row.push_back(p);
    for (Klot* k = p->right; k != nullptr && k->mark != ROW_MARK; k = k->right) {
        k->mark = ROW_MARK;
        row.push_back(k);
    }
    return row;
}

void Klot::linkLeft(Klot* other, bool place) {
    left = other;
    if (place) {
        other->moveTo(pos.x - GRID_X, pos.y);
        other->setMark(0);
        other->layoutDraw(drawPos.x - GRID_X, drawPos.y);
        other->setMark(0);
    }
    other->right = this;
}

void Klot::linkRight(Klot* other) {
    right = other;
    other->left = this;
}

void Klot::linkAbove(Klot* other) {
    above = other;
    other->below = this;
}

void Klot::linkBelow(Klot* other) {
    below = other;
    other->above = this;
}

void Klot::setMark(int32_t value) {
    walkAssembly(
        this, StartRule::Tested, [value](const Klot* k) { return k->mark != value; },
        [value](Klot* k) { k->mark = value; });
}

void Klot::setDragState(int32_t state) {
    walkAssembly(
        this, StartRule::Tested, [](const Klot* k) { return k->mark != 1; },
        [state](Klot* k) {
            k->mark = 1;
            k->dragState = state;
        });
    setMark(0);
}

void Klot::moveTo(int32_t x, int32_t y) {
    // Every klot of a consistent assembly puts its body in the same place, so the body is
    // teleported once, from the first of its klots the walk reaches; repeating it per klot
    // would cost a proxy update of every shape for every klot.
    const b2Body* placed = nullptr;
    gridWalk(this, {x, y}, [&placed](Klot* k, PixelPoint p) {
        k->pos = p;
        if (k->hasBody() && k->body != placed) {
            k->body->SetTransform(bodyPointFor(p) - k->bodyOffset, 0.0f);
            k->body->SetLinearVelocity({0.0f, 0.0f});
            placed = k->body;
        }
    });
}

void Klot::layoutDraw(int32_t x, int32_t y) {
    gridWalk(this, {x, y}, [](Klot* k, PixelPoint p) { k->drawPos = p; });
}

void Klot::layoutFrom(int32_t x, int32_t y) {
    layoutDraw(x, y);
    setMark(0);
}

bool Klot::canDetachBelow() {
    return canDetach(this, DOWNWARD);
}

bool Klot::canDetachAbove() {
    return canDetach(this, UPWARD);
}

bool Klot::isSeparateBelow(int32_t n) {
    return isSeparate(this, n, DOWNWARD);
}

bool Klot::isSeparateAbove(int32_t n) {
    return isSeparate(this, n, UPWARD);
}
