#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

struct Klot;

// A set of klots by identity, for the walks' record of what they entered: open addressing
// in one array, so that entering a klot costs a probe or two and no allocation of its own.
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

    bool contains(const Klot* k) const;
    // True when k was not in the set yet.
    bool insert(const Klot* k);
    size_t size() const { return count_; }

private:
    size_t home(const Klot* k) const;
    void grow();

    std::vector<const Klot*> slots_;
    size_t count_ = 0;
};
