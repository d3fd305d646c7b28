// Writing the graph area to a file: as PNG, its exact pixels; as SVG, the current view drawn
// again as vector graphics; at another size, or as PDF, the current view drawn again at that
// size. Also "&Grafico..." (1008), which asks for the file in the save dialog, and "Co&pia
// grafico" (1014), which puts the view on the clipboard.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <string>

namespace quilmor {

enum class ExportFormat { png, svg, pdf, unknown };

// The format a file name asks for by its extension, ".png", ".svg" or ".pdf" in any letter case.
ExportFormat export_format_of(const std::string& file_name);

// The largest width or height an export is drawn at.
inline constexpr int export_size_limit = 20000;

// The current view drawn again on an image of `size`: the chart of the view mode from the
// Workspace, with the settings and text metrics of the graph area, as a repaint of a graph area
// of that size draws it, so no cursor marker and nothing else only the screen holds. The
// program's state (the palette rotation included) is left as it was. With view mode 0 (nothing
// to draw again: a cleared area, the about panel) the graph area's pixels when the size is its
// own. A null image without a graph area or for a size outside 1 to export_size_limit.
QImage view_image(QSize size);

// The view drawn again at `size` as PNG, SVG or PDF (a page of that size, the view as vector
// graphics with the screen's text size); empty as for view_image.
QByteArray view_png(QSize size);
QByteArray view_svg(QSize size);
QByteArray view_pdf(QSize size);

// The PNG of the graph area's image, pixel for pixel; empty without a graph area.
QByteArray graph_area_png();

// The SVG of what the graph area shows, at its size: the drawings that made the picture since it
// was last cleared, drawn again in their order as vector graphics (one-pixel lines as the pixels
// the screen shows), or, when there were too many to keep, the picture's pixels. Nothing of the
// program's state changes. Empty without a graph area.
QByteArray graph_area_svg();

// out_of_memory: the view could not be drawn, its image (or the bytes of its file) not had.
enum class ExportResult { written, unknown_format, write_failed, out_of_memory };

// Writes the graph area to `file_name` (bytes, relative to the current folder) in the format of
// its extension, replacing the file safely: with no size (or the graph area's own), PNG and SVG
// as graph_area_png and graph_area_svg, PDF as view_pdf at the graph area's size; with another
// size, the view drawn again at that size.
ExportResult export_graph_area(const std::string& file_name, QSize size = {});

// 1008 "&Grafico...": the save dialog with the filters "PNG (*.png)", "SVG (*.svg)" and
// "PDF (*.pdf)", then
// export_graph_area; a name typed with ".pdf" writes a PDF. A name that cannot be written gets
// "Impossibile salvare il file".
void save_chart_command();

// 1014 "Co&pia grafico": the view drawn again at the graph area's size, on the clipboard as an
// image.
void copy_chart_command();

// The whole main window as it is shown, as PNG; empty without a main window.
QByteArray main_window_png();

} // namespace quilmor
