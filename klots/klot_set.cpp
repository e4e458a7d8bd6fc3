#include "klots/klot_set.h"

KlotSet::KlotSet(std::initializer_list<const Klot*> klots) {
    for (const Klot* k : klots) {
        insert(k);
    }
}
