// The export of the graph area and of the main window's picture.
#include "commands/chart_export.h"

#include "charts/primitives.h"
#include "dialogs/user_dialogs.h"
#include "files/replace_file.h"
#include "surfaces/qimage_surface.h"
#include "surfaces/svg_surface.h"
#include "view/browser.h"
#include "view/graph_area.h"
#include "view/messages.h"
#include "view/pair_view.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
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

bool size_allowed(QSize size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= export_size_limit &&
           size.height() <= export_size_limit;
}

// Draws the view of the view mode on `surface` as the repaint draws it on the graph area, in the
// colours the graph area shows (the palette rotation's, from where its chart took them, when it
// did), with a copy of the rotation and of the class counts, so the program's state stays as it
// was.
void draw_view_on(DrawingSurface& surface)
{
    ChartSettings settings = workspace_chart_settings();
    settings.rotate_colours = workspace.shown_colours_rotated != 0;
    clear_graph_area(surface, settings.background_colour, settings.grid);
    ViewData view = workspace_view(workspace.view_mode);
    view.line_over_histogram = true;
    // An export at another size traces the radial chart and the square plots for itself,
    // leaving the graph area's.
    view.radial_trace = nullptr;
    view.square_trace = nullptr;
    int rotation =
        settings.rotate_colours ? workspace.shown_rotation_start : workspace.rotation_index;
    ClassCounts class_counts = workspace.class_counts;
    draw_view(surface, settings, rotation, view, class_counts);
}

// The view as vector graphics on `painter`, the pixel reads and the size from `screen`.
void paint_view(QPainter& painter, const DrawingSurface& screen)
{
    SvgSurface vector(painter, screen, QGuiApplication::font());
    draw_view_on(vector);
    vector.finish();
}

// An SVG document of `size` pixels, drawn by `paint` on its painter. `dpi` is the screen's
// resolution, so that the text has the size it has on the graph area.
template <class Paint> QByteArray svg_of(QSize size, int dpi, const Paint& paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(dpi);
    generator.setTitle(QStringLiteral("Quilmor"));
    QPainter painter(&generator);
    paint(painter);
    painter.end();
    return bytes;
}

} // namespace

ExportFormat export_format_of(const std::string& file_name)
{
    if (ends_with_no_case(file_name, ".png"))
        return ExportFormat::png;
    if (ends_with_no_case(file_name, ".svg"))
        return ExportFormat::svg;
    if (ends_with_no_case(file_name, ".pdf"))
        return ExportFormat::pdf;
    return ExportFormat::unknown;
}

QImage view_image(QSize size)
{
    GraphArea* area = workspace.graph_area;
    if (area == nullptr || !size_allowed(size))
        return {};
    if (workspace.view_mode == ViewMode::none && size == area->image().size())
        return area->image();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QImageSurface surface(image);
    draw_view_on(surface);
    return image;
}

QByteArray view_png(QSize size)
{
    const QImage image = view_image(size);
    return image.isNull() ? QByteArray() : png_of(image);
}

QByteArray view_svg(QSize size)
{
    GraphArea* area = workspace.graph_area;
    QImage image = view_image(size);
    if (area == nullptr || image.isNull())
        return {};
    QImageSurface screen(image);
    return svg_of(size, image.logicalDpiX(),
                  [&](QPainter& painter) { paint_view(painter, screen); });
}

QByteArray view_pdf(QSize size)
{
    GraphArea* area = workspace.graph_area;
    QImage image = view_image(size);
    if (area == nullptr || image.isNull())
        return {};
    QImageSurface screen(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // One device pixel a pixel of the view, at the screen's resolution, so the text has the
        // size it has on the graph area; the page is exactly the view.
        const int dpi = image.logicalDpiX();
        writer.setResolution(dpi);
        writer.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / dpi, size.height() * 72.0 / dpi),
                                     QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QStringLiteral("Quilmor"));
        writer.setCreator(QStringLiteral("Quilmor"));
        QPainter painter(&writer);
        paint_view(painter, screen);
        painter.end();
    }
    return bytes;
}

QByteArray graph_area_png()
{
    if (workspace.graph_area == nullptr)
        return {};
    return png_of(workspace.graph_area->image());
}

QByteArray graph_area_svg()
{
    const GraphArea* area = workspace.graph_area;
    if (area == nullptr)
        return {};
    const QImage& image = area->image();
    return svg_of(image.size(), image.logicalDpiX(), [&](QPainter& painter) {
        const RecordingSurface& shown = area->shown_drawings();
        if (shown.complete()) {
            // The drawings that made the picture, in their order: no chart is drawn again, so
            // nothing of the program's state (the palette rotation, the files) is touched.
            SvgSurface svg(painter, area->image_surface(), QGuiApplication::font());
            shown.replay(svg, [&](int x, int y, const QImage& picture) {
                svg.finish();
                painter.drawImage(x, y, picture);
            });
            svg.finish();
        } else {
            // Too many drawings to keep (a long trajectory): the picture itself.
            painter.drawImage(0, 0, image);
        }
    });
}

ExportResult export_graph_area(const std::string& file_name, QSize size)
{
    // The picture of a pair chart whose reading runs is the one drawn once it is done.
    finish_pair_reading_now();
    QByteArray bytes;
    const QSize own =
        workspace.graph_area != nullptr ? workspace.graph_area->image().size() : QSize();
    const bool other_size = size.isValid() && size != own;
    switch (export_format_of(file_name)) {
    case ExportFormat::png:
        bytes = other_size ? view_png(size) : graph_area_png();
        break;
    case ExportFormat::svg:
        bytes = other_size ? view_svg(size) : graph_area_svg();
        break;
    case ExportFormat::pdf:
        bytes = view_pdf(other_size ? size : own);
        break;
    case ExportFormat::unknown:
        return ExportResult::unknown_format;
    }
    // Every format gives some bytes for any view: none means that memory for them was lacking.
    if (bytes.isEmpty())
        return ExportResult::out_of_memory;
    if (!replace_file(file_name,
                      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return ExportResult::write_failed;
    return ExportResult::written;
}

void save_chart_command()
{
    // Both filters in one text, the form the save dialog splits into its list of filters.
    const SaveRequest request{{},
                              QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"),
                              QStringLiteral("*.png"),
                              QStringLiteral("png")};
    std::optional<std::string> name =
        user_dialogs().ask_save_file_name(workspace.main_window, request);
    if (!name || name->empty())
        return;
    // The dialog asked about the name as typed; a file a letter case apart is asked about here.
    if (!confirm_replacing(workspace.main_window, *name, true))
        return;
    switch (export_graph_area(*name)) {
    case ExportResult::written:
        break;
    case ExportResult::out_of_memory:
        show_out_of_memory_message();
        break;
    case ExportResult::unknown_format:
    case ExportResult::write_failed:
        show_cannot_save_message(*name);
        break;
    }
}

void copy_chart_command()
{
    if (workspace.graph_area == nullptr)
        return;
    const QImage image = view_image(workspace.graph_area->image().size());
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

QByteArray main_window_png()
{
    if (workspace.main_window == nullptr)
        return {};
    return png_of(workspace.main_window->grab().toImage());
}

} // namespace quilmor
