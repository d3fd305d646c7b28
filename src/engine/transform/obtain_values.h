// Sizing the values of a transformation's result, with an allocation failure reported as the
// out-of-memory outcome instead of escaping the command.
#pragma once

#include "transform/transform_result.h"

#include <cstddef>
#include <new>

namespace quilmor {

// Makes result.values hold `count` entries and answers true; when they cannot be obtained,
// leaves result.values empty, sets the out-of-memory outcome and answers false.
inline bool obtain_values(TransformResult& result, std::size_t count)
{
    try {
        result.values.resize(count);
        return true;
    } catch (const std::bad_alloc&) {
        result.values = {};
        result.outcome = TransformOutcome::out_of_memory;
        return false;
    }
}

} // namespace quilmor
