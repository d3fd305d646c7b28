// What the tests of the main window share: the lists' texts and rows, a row selected without the
// list's notification, and the graph area's pixels as RGB.
#pragma once

#include "surfaces/qimage_surface.h"
#include "view/graph_area.h"
#include "workspace/workspace.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QStringList>

#include <vector>

namespace quilmor {

inline QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The first row showing `text`, -1 when none does.
inline int row_of(const QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return i;
    return -1;
}

// A copy of the current series' values.
inline std::vector<double> current_series_values()
{
    const std::span<const double> values = workspace.series.values();
    return {values.begin(), values.end()};
}

// Selects a row as a program would, without the list's notification.
inline void select_quietly(QListWidget* list, int row)
{
    const QSignalBlocker blocker(list);
    list->setCurrentRow(row);
}

// The graph area's pixel at (x, y) and a colour, both as 0xRRGGBB.
inline QRgb pixel(int x, int y)
{
    return workspace.graph_area->image().pixel(x, y) & 0xFFFFFFu;
}

inline QRgb rgb(Colour colour)
{
    return to_qrgb(colour) & 0xFFFFFFu;
}

// Whether the image is one colour everywhere, `colour` (the cleared area when the grid is off).
inline bool image_is_uniform(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != (colour & 0xFFFFFFu))
                return false;
    return true;
}

} // namespace quilmor
