// Writing the graph area to a file: as PNG, its exact pixels; as SVG, the current view drawn
// again as vector graphics. Also "&Grafico..." (1008), which asks for the file in the save dialog.
#pragma once

#include <QByteArray>

#include <string>

namespace quilmor {

enum class ExportFormat { Png, Svg, Unknown };

// The format a file name asks for by its extension, ".png" or ".svg" in any letter case.
ExportFormat export_format_of(const std::string& file_name);

// The PNG of the graph area's image, pixel for pixel; empty without a graph area.
QByteArray graph_area_png();

// The SVG of the view mode's chart drawn again from the Workspace, at the graph area's size and
// with its text metrics; what the chart reads back from the screen comes from the graph area's
// pixels. The graph area itself is left as it was. Empty without a graph area.
QByteArray graph_area_svg();

enum class ExportResult { Written, UnknownFormat, WriteFailed };

// Writes the graph area to `file_name` (bytes, relative to the current folder) in the format of
// its extension, replacing the file safely.
ExportResult export_graph_area(const std::string& file_name);

// 1008 "&Grafico...": the save dialog with the filters "PNG (*.png)" and "SVG (*.svg)", then
// export_graph_area; a name that cannot be written gets "Impossibile salvare il file".
void save_chart_command();

// The whole main window as it is shown, as PNG; empty without a main window.
QByteArray main_window_png();

} // namespace quilmor
