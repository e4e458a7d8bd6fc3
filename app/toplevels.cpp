/*
 * The first match in list order wins; a window on no output is skipped, keeping front() valid.
 */
#include "app/toplevels.h"

std::optional<size_t> fullScreenOutputOf(const std::vector<ToplevelFacts>& toplevels) {
    for (const ToplevelFacts& toplevel : toplevels) {
        if (toplevel.activated && toplevel.fullScreen && !toplevel.outputs.empty()) {
            return toplevel.outputs.front();
        }
    }
    return std::nullopt;
}
