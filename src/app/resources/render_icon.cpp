// Build-time tool: renders the program's SVG icon as a square PNG of a given size, for the PNG
// sizes of the icon theme. Usage: quilmor_render_icon ICON.svg OUTPUT.png SIZE
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <charconv>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTPUT.png SIZE\n", argv[0]);
        return 2;
    }
    int size = 0;
    const char* size_end = argv[3] + std::strlen(argv[3]);
    const auto [end, error] = std::from_chars(argv[3], size_end, size);
    if (error != std::errc() || end != size_end || size < 1 || size > 4096) {
        std::fprintf(stderr, "%s: not a size in pixels: %s\n", argv[0], argv[3]);
        return 2;
    }

    // Drawing into an image needs no application object, so the tool runs without a display.
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: cannot read the SVG image %s\n", argv[0], argv[1]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter);
    }

    // Written whole or not at all, so an interrupted build leaves no truncated icon behind.
    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
