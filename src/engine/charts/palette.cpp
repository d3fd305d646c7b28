// Looking colours up in the palette.
#include "charts/palette.h"

#include <cstddef>

namespace quilmor {

int palette_index_of(Colour colour)
{
    for (int i = 0; i < palette_size; ++i)
        if (palette[static_cast<std::size_t>(i)] == colour)
            return i;
    return palette_size;
}

} // namespace quilmor
