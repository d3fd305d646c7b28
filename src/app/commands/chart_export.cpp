// The export of the graph area and of the main window's picture.
#include "commands/chart_export.h"

#include "surfaces/svg_surface.h"
#include "view/browser.h"
#include "view/graph_area.h"
#include "view/messages.h"
#include "view/repaint.h"
#include "workspace/workspace.h"
#include "files/replace_file.h"
#include "dialogs/user_dialogs.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>

#include <string_view>

namespace quilmor {

namespace {

QByteArray png_of(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

ExportFormat export_format_of(const std::string& file_name)
{
    if (ends_with_no_case(file_name, ".png"))
        return ExportFormat::Png;
    if (ends_with_no_case(file_name, ".svg"))
        return ExportFormat::Svg;
    return ExportFormat::Unknown;
}

QByteArray graph_area_png()
{
    if (workspace.graph_area == nullptr)
        return {};
    return png_of(workspace.graph_area->image());
}

QByteArray graph_area_svg()
{
    GraphArea* area = workspace.graph_area;
    if (area == nullptr)
        return {};
    const QImage& image = area->image();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(image.size());
    generator.setViewBox(QRect(QPoint(0, 0), image.size()));
    // The screen's resolution, so that the text has the size it has on the graph area.
    generator.setResolution(image.logicalDpiX());
    generator.setTitle(QStringLiteral("Quilmor"));
    QPainter painter(&generator);
    SvgSurface svg(painter, area->image_surface(), QGuiApplication::font());
    area->redirect_drawing(&svg);
    redraw_graph_area();
    area->redirect_drawing(nullptr);
    svg.finish();
    painter.end();
    return bytes;
}

ExportResult export_graph_area(const std::string& file_name)
{
    QByteArray bytes;
    switch (export_format_of(file_name)) {
    case ExportFormat::Png:
        bytes = graph_area_png();
        break;
    case ExportFormat::Svg:
        bytes = graph_area_svg();
        break;
    case ExportFormat::Unknown:
        return ExportResult::UnknownFormat;
    }
    if (bytes.isEmpty() ||
        !replace_file(file_name,
                      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return ExportResult::WriteFailed;
    return ExportResult::Written;
}

void save_chart_command()
{
    // Both filters in one text, the form the save dialog splits into its list of filters.
    const SaveRequest request{{},
                              QStringLiteral("PNG (*.png);;SVG (*.svg)"),
                              QStringLiteral("*.png"),
                              QStringLiteral("png")};
    const std::optional<std::string> name =
        user_dialogs().ask_save_file_name(workspace.main_window, request);
    if (!name || name->empty())
        return;
    if (export_graph_area(*name) != ExportResult::Written)
        show_cannot_save_message();
}

QByteArray main_window_png()
{
    if (workspace.main_window == nullptr)
        return {};
    return png_of(workspace.main_window->grab().toImage());
}

} // namespace quilmor
