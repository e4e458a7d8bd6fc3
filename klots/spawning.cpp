#include "klots/spawning.h"

#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/palettes.h"

#include <array>
#include <cmath>

namespace {

constexpr int ROWS_PER_SPAWN = 100;
constexpr int32_t SPAWN_WIDTH = 1000;
constexpr int32_t SPAWN_HEIGHT = 768;

// White, then the four slot colours of Basic Colors.
constexpr std::array<uint32_t, 5> SPAWN_COLORS = {WHITE, BASIC_RED, BASIC_YELLOW, BASIC_GREEN,
                                                  BASIC_BLUE};

// A klot at a random place: y is drawn before x.
std::unique_ptr<Klot> randomKlot(ClassicRandom& random, uint32_t color) {
    const int32_t y = random.next() % SPAWN_HEIGHT;
    const int32_t x = random.next() % SPAWN_WIDTH;
    return Klot::create(x, y, color);
}

}  // namespace

void spawn(KlotStore& store) {
    ClassicRandom& random = store.random;
    for (int row = 0; row < ROWS_PER_SPAWN; ++row) {
        const uint32_t color = SPAWN_COLORS[random.next() % SPAWN_COLORS.size()];
        const int e = random.next() % 3;
        Klot* last = store.add(randomKlot(random, color));
        const int more = static_cast<int>(std::pow(2.0, e) - 1.0);
        for (int i = 0; i < more; ++i) {
            // Drawn for every klot of the row, though the link moves it beside the last.
            auto next = randomKlot(random, color);
            linkLeft(last, next.get(), true);
            last = store.add(std::move(next));
        }
    }
}
