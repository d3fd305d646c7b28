// Tests of the recording surface: what it keeps draws the image's picture again, its record
// stays as small as the picture needs, and it gives up (and says so) past its limit.
#include "charts/cursor_overlay.h"
#include "charts/line_chart.h"
#include "charts/primitives.h"
#include "surfaces/qimage_surface.h"
#include "surfaces/recording_surface.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <vector>

using namespace quilmor;

namespace {

constexpr Colour black = palette[0];
constexpr Colour navy = palette[1];
constexpr Colour silver = palette[7];
constexpr Colour red = palette[11];
constexpr Colour white = palette[15];

// An image with its surface and a recording surface over it.
struct Recorded {
    // The order of members matters: they are initialised as declared, the surface draws on the
    // image and the recording goes over the surface.
    QImage image;
    QImageSurface surface;
    RecordingSurface recording;
    explicit Recorded(std::size_t limit = 1000000)
        : image(200, 120, QImage::Format_RGB32), surface(image), recording(surface, limit)
    {
        image.fill(Qt::white);
    }
    // The picture drawn again from the record on a fresh image.
    QImage replayed() const
    {
        QImage copy(image.size(), QImage::Format_RGB32);
        // A colour the tests never draw with, so a pixel the record fails to paint differs from
        // the image and the comparison fails.
        copy.fill(Qt::magenta);
        QImageSurface fresh(copy);
        // Pictures go onto the same image the fresh surface draws on, so they mix with the other
        // drawings in replay order.
        recording.replay(fresh, [&](int x, int y, const QImage& picture) {
            QPainter(&copy).drawImage(x, y, picture);
        });
        return copy;
    }
};

} // namespace

// Each test builds its own Recorded, so no record or picture carries over from one to the next.
class TestSurfaces : public QObject {
    Q_OBJECT

  private slots:
    void replay_draws_the_picture_again();
    void nothing_known_before_a_whole_cover();
    void covered_drawings_are_dropped();
    void stems_in_a_column_are_kept_as_one();
    void past_the_limit_nothing_is_known();
};

void TestSurfaces::replay_draws_the_picture_again()
{
    Recorded r;
    // The whole area is cleared first because the record is complete only once a drawing has
    // covered everything.
    clear_graph_area(r.recording, silver, true);
    const std::vector<double> v = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9};
    const SeriesStatistics st = compute_statistics(v.data(), int(v.size()));
    ChartSettings s;
    s.background_colour = silver;
    s.line_height = r.surface.line_height();
    s.char_width = r.surface.char_width();
    s.rotate_colours = true;
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(r.recording, s, rotation, v, int(v.size()), false, "stat", st, int(v.size()),
               counts);
    draw_chart(r.recording, s, rotation, v, 13, true, "Istogramma", st, int(v.size()), counts);
    draw_line(r.recording, 10, 100, 150, 20, red, 3);
    const CursorSeries series{v, int(v.size()), st};
    SavedPixels saved{};
    draw_marker(r.recording, s.line_height, series, navy, 4, saved);
    QImage icon(8, 8, QImage::Format_ARGB32);
    // Half-transparent red: the blended result depends on the pixels beneath, so the replay must
    // have drawn those first.
    icon.fill(qRgba(255, 0, 0, 128));
    r.recording.draw_image(30, 40, icon);
    QVERIFY(r.recording.complete());
    QCOMPARE(r.replayed(), r.image);
}

void TestSurfaces::nothing_known_before_a_whole_cover()
{
    Recorded r;
    draw_line(r.recording, 5, 5, 50, 50, black);
    QVERIFY(!r.recording.complete());
    // The line reached the image but is not kept: what lies around it is unknown, so no replay
    // could match.
    QCOMPARE(r.recording.kept(), std::size_t(0));
    fill_window(r.recording, silver, 15, silver); // the header strip only
    QVERIFY(!r.recording.complete());
    fill_window(r.recording, silver, 0, silver);
    QVERIFY(r.recording.complete());
    draw_line(r.recording, 5, 5, 50, 50, black);
    QCOMPARE(r.replayed(), r.image);
    r.recording.forget();
    QVERIFY(!r.recording.complete());
}

void TestSurfaces::covered_drawings_are_dropped()
{
    Recorded r;
    fill_window(r.recording, silver, 0, silver);
    draw_line(r.recording, 5, 60, 190, 80, black);
    // The count for the fill and the line, which stay visible below the header and so must stay in
    // the record.
    const std::size_t chart = r.recording.kept();
    // A header written again and again, and a marker walking along: each header strip covers
    // the last one's text, each pixel put back covers the one set there before.
    for (int step = 0; step < 200; ++step) {
        fill_window(r.recording, silver, 16, silver);
        draw_text(r.recording, 2, 2, "dato numero " + std::to_string(step), navy);
        for (int dx = -2; dx <= 2; ++dx)
            r.recording.set_pixel(20 + dx, 70, step % 2 ? navy : silver);
    }
    // Beyond the chart there may be the last strip and its text (2) and the last five pixels (5).
    // Keeping everything would add 200 * 7 = 1400.
    QVERIFY2(r.recording.kept() <= chart + 2 + 5, qPrintable(QString::number(r.recording.kept())));
    QCOMPARE(r.replayed(), r.image);
}

void TestSurfaces::stems_in_a_column_are_kept_as_one()
{
    Recorded r;
    fill_window(r.recording, white, 0, white);
    for (int i = 0; i < 10000; ++i) {
        // 100 stems share each column: i = 0 to 99 gives x = 5, and i = 9999 gives x = 104.
        const int x = 5 + i / 100;
        // Each stem starts at row 60 and ends between rows 20 and 100, so the stems of a column
        // join into one unbroken run of one colour.
        draw_line(r.recording, x, 60, x, 60 + int(std::lround(std::sin(i) * 40)), black, 1);
    }
    // One fill and one stem for each of the 100 columns.
    QVERIFY2(r.recording.kept() <= 1 + 100, qPrintable(QString::number(r.recording.kept())));
    QCOMPARE(r.replayed(), r.image);
}

void TestSurfaces::past_the_limit_nothing_is_known()
{
    Recorded r(500);
    fill_window(r.recording, white, 0, white);
    // 600 lines against a limit of 500, with no whole cover between them that would let the record
    // shrink.
    for (int i = 0; i < 600; ++i)
        draw_line(r.recording, i % 190, 10, (i * 7) % 190, 100, black);
    QVERIFY(!r.recording.complete());
    // The record is emptied, not cut short, since a part of it would replay a wrong picture.
    QCOMPARE(r.recording.kept(), std::size_t(0));
    // A new whole cover hides all that was lost, so recording can start again from it.
    fill_window(r.recording, white, 0, white);
    QVERIFY(r.recording.complete());
}

// The Q_OBJECT class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestSurfaces)
#include "test_surfaces.moc"
