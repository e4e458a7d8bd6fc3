#include "klots/klot_set.h"

KlotSet::KlotSet(std::initializer_list<const Klot*> klots) {
    for (const Klot* k : klots) {
        insert(k);
    }
}

size_t KlotSet::home(const Klot* k) const {
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(k));
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

bool KlotSet::contains(const Klot* k) const {
    if (slots_.empty()) {
        return false;
    }
    for (size_t at = home(k); slots_[at] != nullptr; at = (at + 1) & (slots_.size() - 1)) {
        if (slots_[at] == k) {
            return true;
        }
    }
    return false;
}

bool KlotSet::insert(const Klot* k) {
    // At most half full, so that every probe ends soon on an empty slot.
    if ((count_ + 1) * 2 > slots_.size()) {
        grow();
    }
    size_t at = home(k);
    for (; slots_[at] != nullptr; at = (at + 1) & (slots_.size() - 1)) {
        if (slots_[at] == k) {
            return false;
        }
    }
    slots_[at] = k;
    ++count_;
    return true;
}

void KlotSet::grow() {
    std::vector<const Klot*> old(slots_.empty() ? 16 : slots_.size() * 2, nullptr);
    old.swap(slots_);
    count_ = 0;
    for (const Klot* k : old) {
        if (k != nullptr) {
            insert(k);
        }
    }
}
