#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

struct Klot;

// The slot of k's search in a table of `slots` slots, a power of two.
inline size_t klotHome(const Klot* k, size_t slots) {
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(k));
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

// Klots by identity, each with a value: open addressing in one array, so that looking a klot
// up costs a probe or two and adding one no allocation of its own.
template <typename Value>
class KlotMap {
public:
    // k's value; null when k is not in the map.
    const Value* find(const Klot* k) const {
        if (slots_.empty()) {
            return nullptr;
        }
        for (size_t at = klotHome(k, slots_.size()); slots_[at].klot != nullptr;
             at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at].klot == k) {
                return &slots_[at].value;
            }
        }
        return nullptr;
    }
    // True when k was not in the map yet; a klot already there keeps its value.
    bool insert(const Klot* k, Value value = {}) {
        // At most half full, so that every probe ends soon on an empty slot.
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
        }
        size_t at = klotHome(k, slots_.size());
        for (; slots_[at].klot != nullptr; at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at].klot == k) {
                return false;
            }
        }
        slots_[at] = Slot{k, value};
        ++count_;
        return true;
    }
    size_t size() const { return count_; }

private:
    struct Slot {
        const Klot* klot = nullptr;
        [[no_unique_address]] Value value{};
    };

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old) {
            if (slot.klot != nullptr) {
                insert(slot.klot, slot.value);
            }
        }
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// A set of klots by identity, for the walks' record of what they entered.
class KlotSet {
public:
    KlotSet() = default;
    KlotSet(std::initializer_list<const Klot*> klots);
    template <typename Iterator>
    KlotSet(Iterator first, Iterator last) {
        for (; first != last; ++first) {
            insert(*first);
        }
    }

    bool contains(const Klot* k) const { return klots_.find(k) != nullptr; }
    // True when k was not in the set yet.
    bool insert(const Klot* k) { return klots_.insert(k); }
    size_t size() const { return klots_.size(); }

private:
    struct Nothing {};
    KlotMap<Nothing> klots_;
};
