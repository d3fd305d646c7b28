// What a batch script and the window share: a script and the same actions through handle_command
// give the same PNG byte for byte and the same SVG; the SVG export parses and holds the view's
// title; "&Grafico..." writes what the export statement writes.
#include "batch/batch_mode.h"
#include "batch/batch_run.h"
#include "charts/line_chart.h"
#include "commands/chart_export.h"
#include "commands/command_dispatch.h"
#include "commands/command_table.h"
#include "dialogs/user_dialogs.h"
#include "view/browser.h"
#include "view/graph_area.h"
#include "view/repaint.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

using namespace quilmor;

namespace {

// Drives the batch mode and the window with the same statements and compares what they give.
// run_script starts the built program as a child process in a folder of its own, while act replays
// each statement in this process through list clicks, keys and handle_command. The files the
// script exported are then compared with graph_area_png and graph_area_svg byte for byte. Other
// tests look at the SVG, the save dialog, the help text and the messages that end a script. The
// window, the global workspace and the queued dialog answers are shared, so an answer is queued
// before the command that asks for it.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, just like an empty file, so a missing export
    // shows up as a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder must exist already. QFile::copy never overwrites, so a file of the same name that is
// already there keeps its content.
void copy_data_into(const QString& folder)
{
    const QDir data(QStringLiteral(QUILMOR_TEST_DATA));
    for (const QString& name : data.entryList(QDir::Files))
        QFile::copy(data.filePath(name), folder + u'/' + name);
}

// The whole of a temporary file written by the batch run.
QString text_of(std::FILE* file)
{
    // The position stands after the last byte written, where fread would find nothing; C also asks
    // for a repositioning between writing and reading the same stream.
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, static_cast<qsizetype>(got));
    // Decoded once, after the loop: a UTF-8 character cut by the end of a 4096-byte block would be
    // lost if each block were decoded alone.
    return QString::fromUtf8(bytes);
}

// The texts of the <text> elements, or nothing when the document is not well-formed SVG.
std::optional<QStringList> svg_texts(const QByteArray& svg)
{
    QXmlStreamReader reader(svg);
    QStringList texts;
    bool root_seen = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The first element met is the root. Any name but svg rejects the document, even when it
        // is well-formed XML.
        if (!root_seen) {
            if (reader.name() != QLatin1String("svg"))
                return std::nullopt;
            root_seen = true;
        }
        if (reader.name() == QLatin1String("text"))
            texts << reader.readElementText();
    }
    // An error also makes atEnd() true and so ends the loop like a normal end; only this check
    // tells the two apart. An svg without texts gives an empty list, not nullopt.
    if (reader.hasError() || !root_seen)
        return std::nullopt;
    return texts;
}

} // namespace

// QtTest runs the private slots one by one, with init before and cleanup after each data row; a
// slot ending in _data fills the rows of the slot with the same name. The functions in the first
// private section are not slots, so they run only when a test calls them.
class TestBatch : public QObject, protected WindowFixture {
    Q_OBJECT

  private:
    // Runs the built program on `statements` in a folder of its own holding the test data, with
    // a settings folder of its own; answers that folder.
    QString run_script(const QStringList& statements)
    {
        const QString run = path(QStringLiteral("script"));
        // mkpath makes the missing parents too, so this also creates the run folder that the copy
        // and the script need.
        QDir().mkpath(run + QStringLiteral("/config"));
        copy_data_into(run);
        QFile script(run + QStringLiteral("/test.qbatch"));
        // An empty answer stands for failure in this function; callers check it with isEmpty()
        // before reading any export.
        if (!script.open(QIODevice::WriteOnly))
            return {};
        script.write(statements.join(u'\n').toUtf8() + '\n');
        // Closing flushes the script to disk before the child process reads it.
        script.close();
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Added to a copy of the system environment, so the child still finds what it needs to
        // start but keeps its settings apart from the user's.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), run + QStringLiteral("/config"));
        program.setProcessEnvironment(environment);
        // test.qbatch and the relative names in the export statements are resolved against this
        // folder, which is why callers find chart.png directly under the answer.
        program.setWorkingDirectory(run);
        program.start(QStringLiteral(QUILMOR_EXE),
                      {QStringLiteral("--batch"), QStringLiteral("test.qbatch")});
        // The wait is in milliseconds, one minute. It is also false when the program did not
        // start, so that case, a timeout and a non-zero exit code all end in the empty answer,
        // with the child's error output in the test log.
        if (!program.waitForFinished(60000) || program.exitCode() != 0) {
            qWarning() << program.readAllStandardError();
            return {};
        }
        return run;
    }

    // The same actions as the statements, by hand: list clicks and handle_command.
    void act(const QString& statement)
    {
        // Words are parted by single blanks, so a statement replayed here cannot hold a name with
        // a blank in it.
        const QStringList words = statement.split(u' ');
        const QString& verb = words[0];
        if (verb == QLatin1String("add")) {
            // The command word carries only the control and the notification code, not a row, so
            // the row must be made current before the double-click is sent.
            workspace.file_list->setCurrentRow(row_of(workspace.file_list, words[1]));
            handle_command(make_command_word(cmd_file_list, code_double_click));
        } else if (verb == QLatin1String("select")) {
            select_series(words[1]);
        } else if (verb == QLatin1String("command")) {
            handle_command(make_command_word(words[1].toInt(), code_menu));
        } else if (verb == QLatin1String("key")) {
            // fromString gives a sequence of key combinations and [0] takes the first: "Ctrl+N"
            // becomes the key N with the Control modifier. The key goes to the window's focus
            // widget, so its effect depends on the actions before it.
            const QKeyCombination key = QKeySequence::fromString(words[1])[0];
            QTest::keyClick(window_->focusWidget(), key.key(), key.keyboardModifiers());
        } else if (verb == QLatin1String("answer")) {
            // Nothing is shown yet: the answer waits in the queue for a later command that
            // prompts. In a row of actions it therefore stands before that command, as "answer 4"
            // stands before "command 6659".
            dialogs_.queue_prompt_accept(words[1]);
        } else if (verb == QLatin1String("resize")) {
            // The statement's size is that of the central widget, so what the window has around it
            // is added back. If the window is 800 by 600 and the central widget 800 by 570, frame
            // is 0 by 30 and "resize 640 420" makes the window 640 by 450.
            const QSize frame = window_->size() - window_->centralWidget()->size();
            window_->resize(words[1].toInt() + frame.width(), words[2].toInt() + frame.height());
        } else {
            // QFAIL marks the test as failed but returns from this function only, so the calling
            // test goes on with its next action.
            QFAIL(qPrintable(QStringLiteral("no hand action for ") + statement));
        }
        settle();
    }

    void open_window()
    {
        open_main_window(QStringLiteral("config/Quilmor.ini"), Shown::active);
        settle();
    }

    void load_series()
    {
        act(QStringLiteral("add SERIE.DAT"));
        act(QStringLiteral("select SERIE.DAT"));
        // Fixes the starting point: SERIE.DAT holds 12 values. As a failure returns only from this
        // helper, the calling test still runs on.
        QCOMPARE(workspace.series.size(), 12);
    }

  private slots:
    void initTestCase() { start_fixture(); }

    // The data files are copied before the window opens, so they are there when it does; a file
    // made later needs refresh_file_list() before act can select it, as in
    // svg_of_a_long_series_stays_small.
    void init()
    {
        enter_test_folder();
        copy_data_into(folder_->path());
        open_window();
    }

    // QtTest calls this after a failed row as well, so the next row starts with a new window.
    void cleanup() { close_fixture(); }

    // Each action is run twice, as a line of the script and through act, so a new row may use only
    // verbs that both understand.
    void script_and_window_give_the_same_files_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("line chart") << QStringList{"add SERIE.DAT", "select SERIE.DAT"};
        QTest::newRow("differences, spectrum")
            << QStringList{"add SERIE.DAT", "select SERIE.DAT", "command 1028", "command 1013"};
        QTest::newRow("grid, histogram")
            << QStringList{"command 3003", "add SERIE.DAT", "select SERIE.DAT", "command 1010"};
        QTest::newRow("comparison, two series overlaid") << QStringList{
            "key Ctrl+N", "add SERIE.DAT", "add ALTRA.DAT", "select SERIE.DAT", "select ALTRA.DAT"};
        QTest::newRow("resized, cursor moved") << QStringList{
            "add SERIE.DAT", "select SERIE.DAT", "resize 640 420", "key Right", "key Right"};
        QTest::newRow("operation between series, radial chart")
            << QStringList{"add ALTRA.DAT", "add SERIE.DAT", "select SERIE.DAT", "command 1056",
                           "answer 4",      "command 6659",  "command 6660"};
    }

    void script_and_window_give_the_same_files()
    {
        QFETCH(QStringList, actions);
        // The exports are added for the script only; the window's side asks graph_area_png and
        // graph_area_svg for the same content directly.
        const QString run =
            run_script(actions + QStringList{"export chart.png", "export chart.svg"});
        QVERIFY(!run.isEmpty());
        for (const QString& action : actions)
            act(action);
        QVERIFY(dialogs_.script_finished());
        const QByteArray png = graph_area_png();
        // read_all answers empty bytes for a missing chart.png, so an empty picture here would
        // match an export that was never written.
        QVERIFY(!png.isEmpty());
        QCOMPARE(read_all(run + QStringLiteral("/chart.png")), png);
        QCOMPARE(read_all(run + QStringLiteral("/chart.svg")), graph_area_svg());
    }

    void svg_export_holds_the_view_data()
    {
        // An empty title means that no particular text is looked for; a title given need only be
        // part of a text, as "min " is.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("title"); // a text the SVG holds
        const QStringList load{"add SERIE.DAT", "select SERIE.DAT"};
        QTest::newRow("line chart in rotated colours") << load << QString("min ");
        QTest::newRow("autocorrelation")
            << load + QStringList{"command 1012"} << QString::fromUtf8(autocorrelation_title);
        QTest::newRow("spectrum") << load + QStringList{"command 1013"}
                                  << QString::fromUtf8(spectrum_title);
        // The command draws the bars alone; only a repaint draws the line chart over them.
        QTest::newRow("histogram on the grid")
            << QStringList{"command 3003"} + load + QStringList{"command 1010"}
            << QString::fromUtf8(histogram_title);
        QTest::newRow("two series overlaid")
            << QStringList{"key Ctrl+N", "add SERIE.DAT", "add ALTRA.DAT", "select SERIE.DAT",
                           "select ALTRA.DAT"}
            << QString("min ");
        // Two presses of Right lead to the third value, hence the 3 in the expected text.
        QTest::newRow("cursor moved")
            << load + QStringList{"key Right", "key Right"} << QString("dato numero 3");
        QTest::newRow("cross-correlation")
            << QStringList{"add ALTRA.DAT", "add SERIE.DAT", "select SERIE.DAT", "command 6662"}
            << QString("Correlazione incrociata");
        QTest::newRow("radial chart")
            << load + QStringList{"command 6660"} << QString("Grafico radiale: periodo 12");
        QTest::newRow("statistics listing") << load + QStringList{"command 2000"} << QString();
        QTest::newRow("cleared by a double-click")
            << load + QStringList{"double-click"} << QString();
    }

    // The SVG is what the graph area shows, drawn again from the drawings that made it: it
    // parses, holds the chart's text, renders to the screen's picture, and changes nothing: the
    // graph area's pixels, the palette rotation and the view mode stay as they were.
    void svg_export_holds_the_view()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, title);
        for (const QString& action : actions) {
            // act has no such verb and would fail on it, so the graph area's notification is sent
            // from here.
            if (action == QLatin1String("double-click"))
                handle_command(make_command_word(cmd_graph_area, code_graph_double_click));
            else
                act(action);
        }
        settle();
        QCOMPARE(workspace.rotate_colours_flag, std::uint8_t(1));
        // Picture, rotation and view mode are taken before the first export, so the comparisons
        // below show whether exporting changed them.
        const QImage shown = area_image();
        const int rotation = workspace.rotation_index;
        const ViewMode mode = workspace.view_mode;

        const QByteArray svg = graph_area_svg();
        const std::optional<QStringList> texts = svg_texts(svg);
        QVERIFY2(texts.has_value(), svg.left(400).constData());
        // The bar keeps neighbouring texts apart, so a title without a bar is found only when a
        // single text holds it, not when two happen to join into it.
        const QString all_texts = texts->join(u'|');
        if (!title.isEmpty())
            QVERIFY2(all_texts.contains(title), qPrintable(all_texts));
        // The double-click must be the last action of its row: an earlier one would go unnoticed
        // here, and a later drawing could bring texts back.
        if (actions.constLast() == QLatin1String("double-click"))
            QVERIFY2(texts->isEmpty(), qPrintable(all_texts));
        QCOMPARE(workspace.graph_area->image(), shown);
        QCOMPARE(workspace.rotation_index, rotation);
        QCOMPARE(workspace.view_mode, mode);
        // A second export must give the same bytes, which would fail if the first had altered the
        // drawings it was made from.
        QCOMPARE(graph_area_svg(), svg);

        // Draws a document on a white image of the screen picture's size, so whatever the SVG
        // leaves unpainted is compared as white.
        const auto render = [&](const QByteArray& document) {
            QSvgRenderer renderer(document);
            QImage drawn(shown.size(), QImage::Format_RGB32);
            drawn.fill(Qt::white);
            QPainter painter(&drawn);
            renderer.render(&painter);
            return drawn;
        };
        // The renderer scales the view box to the image. Only when both have the same size does
        // one SVG unit fall on one pixel, which the pixel comparison below relies on.
        QCOMPARE(QSvgRenderer(svg).viewBox(), QRect(QPoint(0, 0), shown.size()));
        const QImage drawn = render(svg);
        // The renderer lays text out with its own advances and smooths it, so the box of each
        // text as the SVG renders it, widened by a quarter and three pixels, is left out;
        // everywhere else (lines, bars, grid, marker) the SVG renders to the screen's pixels.
        const QString document = QString::fromUtf8(svg);
        // The lazy .*? stops at the first closing tag, so two texts are not taken as one match;
        // the option lets the dot cross line ends inside a text.
        const QRegularExpression text_element(QStringLiteral("<text[^>]*>.*?</text>"),
                                              QRegularExpression::DotMatchesEverythingOption);
        QList<QRegularExpressionMatch> elements;
        for (auto it = text_element.globalMatch(document); it.hasNext();)
            elements << it.next();
        QString bare = document;
        bare.remove(text_element);
        // The picture without any text is the base line: a pixel that differs from it once a
        // single text is put back belongs to that text.
        const QImage no_text = render(bare.toUtf8());
        QList<QRect> text_boxes;
        for (const QRegularExpressionMatch& element : elements) {
            QString one = document;
            // Removes every text but the current one, told apart by its start in the document.
            // Going from the last to the first keeps the remaining offsets right: cutting a text
            // at 900 does not move the one at 300, while the reverse order would.
            for (qsizetype k = elements.size() - 1; k >= 0; --k)
                if (elements[k].capturedStart() != element.capturedStart())
                    one.remove(elements[k].capturedStart(), elements[k].capturedLength());
            const QImage alone = render(one.toUtf8());
            // Starts null, and uniting a null rectangle with another gives that other one, so the
            // first differing pixel sets the box and the later ones widen it.
            QRect box;
            for (int y = 0; y < alone.height(); ++y)
                for (int x = 0; x < alone.width(); ++x)
                    if (alone.pixel(x, y) != no_text.pixel(x, y))
                        box |= QRect(x, y, 1, 1);
            // A text that changes no pixel needs no box. Otherwise the room is mostly on the
            // right, where differing advances add up: a box 40 pixels wide grows by 3 on the left
            // and 40 / 4 + 3 = 13 on the right, to 56.
            if (!box.isEmpty())
                text_boxes << box.adjusted(-3, -3, box.width() / 4 + 3, 3);
        }
        int compared = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if (std::any_of(text_boxes.begin(), text_boxes.end(),
                                [&](const QRect& box) { return box.contains(x, y); }))
                    continue;
                ++compared;
                // Exact equality, with no tolerance for colour; the first differing pixel ends the
                // test and is reported with both colours in hexadecimal.
                if (drawn.pixel(x, y) != shown.pixel(x, y))
                    QFAIL(qPrintable(QString("(%1, %2) is %3 in the SVG, %4 on the screen")
                                         .arg(x)
                                         .arg(y)
                                         .arg(drawn.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                                         .arg(shown.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))));
            }
        // Guards against a comparison that passes because the text boxes cover nearly everything.
        // For an area of 640 by 420, 268800 pixels, at least 134401 must have been compared.
        QVERIFY(compared > shown.width() * shown.height() / 2);
    }

    // Exporting leaves the palette rotation where it was, so the chart drawn next takes the
    // colours it would have taken without the export.
    void svg_export_does_not_move_the_rotation()
    {
        act(QStringLiteral("add ALTRA.DAT"));
        act(QStringLiteral("add SERIE.DAT"));
        act(QStringLiteral("select SERIE.DAT"));
        act(QStringLiteral("command 6662"));
        const int rotation = workspace.rotation_index;
        QVERIFY(!graph_area_svg().isEmpty());
        QCOMPARE(workspace.rotation_index, rotation);
        act(QStringLiteral("command 1010"));
        const QImage after_export = area_image();
        // The same command is drawn twice from the same index, first as the export left it and
        // then as noted before the export. The index is put back by hand because the drawing in
        // between may have moved it.
        workspace.rotation_index = rotation;
        act(QStringLiteral("command 1010"));
        QCOMPARE(area_image(), after_export);
    }

    // A batch run starts without the about panel of start-up; "&Informazioni" shows it there
    // as it does in the window.
    void about_panel_only_when_asked()
    {
        // The waits give the event loop time to show a panel before each export; without the first
        // one, a panel that appears late could be missed in start.png.
        const QString run = run_script(
            {"wait 50", "export start.png", "command 6666", "wait 50", "export about.png"});
        QVERIFY(!run.isEmpty());
        const QByteArray start = graph_area_png();
        QCOMPARE(read_all(run + QStringLiteral("/start.png")), start);
        handle_command(make_command_word(cmd_about, code_menu));
        QTest::qWait(50);
        const QByteArray about = graph_area_png();
        // Without this check the test would also pass if the command showed nothing on either
        // side, since two unchanged pictures are equal.
        QVERIFY(about != start);
        QCOMPARE(read_all(run + QStringLiteral("/about.png")), about);
    }

    // A long series draws tens of thousands of stems into each pixel column, and winds a
    // hundred thousand lines around the radial chart; the SVG holds one shape per column and
    // colour, not one per stem, and the radial chart's runs of pixels, not its lines. Both are
    // drawings the SVG draws again, not the picture's pixels.
    void svg_of_a_long_series_stays_small_data()
    {
        // The limits are far below one shape per value: for 100000 values, 400000 bytes leave 4
        // bytes for each and 600000 leave 6.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("bytes"); // at most
        QTest::newRow("spectrum") << "command 1013" << QString::fromUtf8(spectrum_title) << 400000;
        QTest::newRow("radial chart")
            << "command 6660" << QString("Grafico radiale: periodo 12") << 600000;
    }

    void svg_of_a_long_series_stays_small()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(int, bytes);
        QFile file(path(QStringLiteral("LUNGA.DAT")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes whole numbers from 0 to 999 in a scattered order: 0, 919, 838 and so on. As 7919
        // and 1000 share no factor, each block of 1000 lines holds every number once. The largest
        // product, 99999 * 7919 = 791892081, fits in an int.
        for (int i = 0; i < 100000; ++i)
            file.write(QByteArray::number((i * 7919) % 1000) + "\r\n");
        file.close();
        // The file was made after the window opened, so the list must be read again before act
        // looks for its row.
        refresh_file_list();
        act(QStringLiteral("add LUNGA.DAT"));
        act(QStringLiteral("select LUNGA.DAT"));
        QCOMPARE(workspace.series.size(), 100000);
        act(command);
        const RecordingSurface& shown = workspace.graph_area->shown_drawings();
        QVERIFY(shown.complete());
        // Fewer than 5000 for 100000 values is less than one for every twenty, so drawings kept
        // one by one for each stem or line would fail here.
        QVERIFY2(shown.kept() < 5000, qPrintable(QString::number(shown.kept())));
        const QByteArray svg = graph_area_svg();
        const std::optional<QStringList> texts = svg_texts(svg);
        QVERIFY(texts.has_value());
        // Asks for a text equal to the title, where svg_export_holds_the_view accepts a title
        // inside a longer text.
        QVERIFY(texts->contains(title));
        QVERIFY2(svg.size() < bytes, qPrintable(QString::number(svg.size())));
    }

    void grafico_saves_the_graph_area_data()
    {
        // Refused rows and the cancelled one have an empty written name, which the test takes as
        // no new file in the folder; refused tells whether a message is expected as well.
        QTest::addColumn<QString>("answer"); // empty: the dialog is cancelled
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("refused");
        QTest::newRow("png") << "grafico.png"
                             << "grafico.png" << false;
        QTest::newRow("svg, capital letters") << "GRAFICO.SVG"
                                              << "GRAFICO.SVG" << false;
        QTest::newRow("bare name, the dialog's default suffix") << "grafico"
                                                                << "grafico.png" << false;
        QTest::newRow("cancelled") << ""
                                   << "" << false;
        QTest::newRow("neither png nor svg") << "grafico.bmp"
                                             << "" << true;
        QTest::newRow("folder missing") << "manca/grafico.png"
                                        << "" << true;
    }

    void grafico_saves_the_graph_area()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(bool, refused);
        QAction* item = window_->menu_action(cmd_save_chart);
        QVERIFY(item != nullptr);
        QCOMPARE(item->text(), QString("&Grafico..."));
        auto* salva = qobject_cast<QMenu*>(item->parent());
        QVERIFY(salva != nullptr);
        QCOMPARE(salva->title(), QString("S&alva"));
        // The item must be the last of its menu, so an entry added after it fails here.
        QCOMPARE(salva->actions().constLast(), item);

        load_series();
        act(QStringLiteral("command 1013"));
        // Queued before the trigger, because the command asks for the name while it runs.
        if (answer.isEmpty())
            dialogs_.queue_save_cancel();
        else
            dialogs_.queue_save_name(QFile::encodeName(answer).toStdString());
        const QStringList before = QDir(folder_->path()).entryList(QDir::Files);
        item->trigger();
        settle();

        // The dialog is asked for exactly once in every row, even when it is cancelled or its
        // answer is refused.
        QCOMPARE(dialogs_.save_requests.size(), std::size_t(1));
        const SaveRequest& request = dialogs_.save_requests.front();
        // Compared as a list, so the order of the filters counts as well as their texts.
        QVERIFY(request.filter_text.split(QStringLiteral(";;")) ==
                QStringList({"PNG (*.png)", "SVG (*.svg)", "PDF (*.pdf)"}));
        if (refused) {
            QCOMPARE(dialogs_.messages.size(), std::size_t(1));
            QCOMPARE(dialogs_.messages.front().caption, QString(" "));
            QCOMPARE(dialogs_.messages.front().text, QString("Impossibile salvare il file"));
        } else {
            QVERIFY(dialogs_.messages.empty());
        }
        QStringList expected_files = before;
        if (!written.isEmpty()) {
            expected_files << written;
            const QByteArray bytes = read_all(path(written));
            // The ending is matched with its case, so GRAFICO.SVG goes to the SVG branch as it
            // should; a row that writes a PNG needs its ending in small letters.
            if (written.endsWith(QLatin1String(".png")))
                QCOMPARE(bytes, graph_area_png());
            else
                QCOMPARE(bytes, graph_area_svg());
        }
        // The new name was appended at the end, so both lists are sorted by the same rule before
        // they are compared. Comparing whole lists also catches stray files, such as one left
        // behind by a refused or cancelled save.
        expected_files.sort(Qt::CaseInsensitive);
        QStringList files = QDir(folder_->path()).entryList(QDir::Files);
        files.sort(Qt::CaseInsensitive);
        QCOMPARE(files, expected_files);
    }

    // --help names every row of the statement, printout and command tables with what the row
    // says of itself, in lines of at most 79 characters.
    void help_lists_every_table_row()
    {
        const std::string help = usage_text();
        std::string flowing; // the help with each run of blanks and line ends as one blank
        // Blanks before the first word are dropped, so a break inside an entry does not matter:
        // "wait" and "50" on two indented lines become "wait 50".
        for (const char c : help)
            if (c != ' ' && c != '\n')
                flowing += c;
            else if (!flowing.empty() && flowing.back() != ' ')
                flowing += ' ';
        // The blanks on both sides make the entry match whole words only: 101 is not found inside
        // 1013. They also mean that an entry must have text before it in the help.
        const auto listed = [&](const std::string& entry) {
            return flowing.find(' ' + entry + ' ') != std::string::npos;
        };
        for (const StatementHelp& row : statement_help()) {
            QVERIFY(std::string_view(row.synopsis).starts_with(std::string(row.name)));
            // An empty summary is checked apart, so a row that says nothing of itself fails
            // whatever the help holds.
            QVERIFY2(*row.summary != '\0' && listed(std::string(row.synopsis) + ' ' + row.summary),
                     row.name);
        }
        for (const PrintoutHelp& row : printout_help())
            QVERIFY2(*row.summary != '\0' && listed(std::string(row.word) + ' ' + row.summary),
                     row.word);
        const std::vector<CommandReference> commands = command_reference();
        // With equal counts, a command left out of the reference cannot slip past the loop below.
        QCOMPARE(commands.size(), command_table().size());
        for (const CommandReference& c : commands) {
            const std::string number = std::to_string(c.number);
            // A command without a menu item is listed as number, key if any, and action. One with
            // an item is listed as number, item and key in brackets, followed by a blank or a
            // comma: item X with key F5 and number 1010 gives "1010 X (F5)" or "1010 X (F5),". For
            // these the action is not compared.
            const bool found =
                c.item.empty()
                    ? listed(number + (c.key.empty() ? "" : ' ' + c.key) + ' ' + c.action)
                    : listed(number + ' ' + c.item + (c.key.empty() ? "" : " (" + c.key + ')')) ||
                          listed(number + ' ' + c.item +
                                 (c.key.empty() ? "," : " (" + c.key + "),"));
            QVERIFY2(found, qPrintable(QString::number(c.number)));
        }
        // QString counts UTF-16 units rather than bytes, so an accented letter takes one of the 79
        // places, not two.
        for (const QString& line : QString::fromStdString(help).split(u'\n'))
            QVERIFY2(line.size() <= 79, qPrintable(line));
    }

    // A script ends on a message of a failure's kind whatever it reads, and runs on past a notice
    // even when it reads like a failure.
    void failure_is_told_by_its_kind_data()
    {
        // Texts and kinds are crossed on purpose: notices carry the wording of failures and
        // failures carry harmless wording, so a run that judged by the text would fail every row.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("a notice that reads as a file not written")
            << "Impossibile salvare il file" << int(MessageKind::notice);
        QTest::newRow("a notice that reads as out of memory")
            << "Memoria insufficiente" << int(MessageKind::notice);
        QTest::newRow("a notice that reads as a file not read")
            << "Impossibile aprire il file SERIE.DAT" << int(MessageKind::notice);
        QTest::newRow("a file not written")
            << "Il grafico resta dov'era" << int(MessageKind::file_not_written);
        QTest::newRow("a file not read") << "Dati illeggibili" << int(MessageKind::file_not_read);
        QTest::newRow("out of memory") << "Troppo poco spazio" << int(MessageKind::out_of_memory);
    }

    void failure_is_told_by_its_kind()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        // Every kind other than notice is expected to end the script.
        const bool fails = MessageKind(kind) != MessageKind::notice;
        // Shown while the first statement lets the event loop run, through the run's dialogs.
        QMetaObject::invokeMethod(
            window_.get(),
            [text, kind] {
                user_dialogs().show_message(workspace.main_window, QStringLiteral("Quilmor"), text,
                                            MessageIcon::exclamation, MessageKind(kind));
            },
            Qt::QueuedConnection);
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        QVERIFY(out != nullptr && err != nullptr);
        // Runs in this process on the fixture's window, unlike run_script, so the queued call
        // above can reach it. "wait 0" lets the message through, and "print count" shows whether
        // the script went on after it.
        const int status =
            run_batch_script(*window_, "kind.qbatch", {"wait 0", "print count"}, out, err);
        // Both files are read before they are closed, since a file from tmpfile is deleted on
        // closing.
        const QString printed = text_of(out);
        const QString problem = text_of(err);
        std::fclose(out);
        std::fclose(err);
        QVERIFY2(printed.startsWith(QStringLiteral("message: Quilmor: ") + text + u'\n'),
                 qPrintable(printed));
        QCOMPARE(status, fails ? 1 : 0);
        QCOMPARE(problem, fails
                              ? QStringLiteral("kind.qbatch:1: the command failed: ") + text + u'\n'
                              : QString());
        // No series has been loaded, so the count is 0; the line is there only when the second
        // statement was reached.
        QCOMPARE(printed.contains(QStringLiteral("count: 0")), !fails);
    }
};

// Supplies main with an application object and runs the slots. As the class is declared in a
// source file, the moc output has to be included after it.
QTEST_MAIN(TestBatch)
#include "test_batch.moc"
