// What the chart test programs share: the settings their charts are drawn in on an image.
#pragma once

#include "charts/chart_settings.h"
#include "charts/palette.h"
#include "surfaces/qimage_surface.h"

namespace quilmor {

// A silver background, black lines and navy text (palette colours 7, 0 and 1), with the line
// height and character width the surface measures.
inline ChartSettings settings_for(const QImageSurface& surface)
{
    ChartSettings s;
    s.background_colour = palette[7];
    s.line_colour = palette[0];
    s.text_colour = palette[1];
    s.line_height = surface.line_height();
    s.char_width = surface.char_width();
    return s;
}

} // namespace quilmor
