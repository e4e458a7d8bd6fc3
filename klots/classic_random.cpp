#include "klots/classic_random.h"

int32_t ClassicRandom::next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
}
