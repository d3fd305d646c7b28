// Speed of the text window's file handling on a series file of n lines: the Windows-1252
// decoding, the loading into the edit field, and the saving back through safe replacement.
#include "dialogs/text_window.h"
#include "dialogs/windows_1252_text.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace quilmor;

namespace {

// Times the Windows-1252 conversion in memory, and the loading and saving of a text file through a
// QPlainTextEdit, at the sizes given by Arg. This helper writes the file for the last two, with
// lines such as 0.500000 and 1.500000; its stream is closed on return, before the path is used.
// Both share one file name and delete it at their end, so they cannot run side by side.
std::string series_file(int lines)
{
    const std::string path = QDir::temp().filePath("quilmor_bench_text.dat").toStdString();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i)
        out << i << ".500000\r\n";
    return path;
}

} // namespace

static void decode_and_encode(benchmark::State& state)
{
    std::string bytes;
    // Each line is 8 bytes, one of them outside ASCII, so a million lines make 8,000,000 bytes.
    for (int i = 0; i < state.range(0); ++i)
        bytes += "123.5\xe0\r\n";
    for (auto _ : state) {
        const QString text = decode_windows_1252(QByteArrayView(bytes.data(), bytes.size()));
        benchmark::DoNotOptimize(encode_windows_1252(text).size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(decode_and_encode)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void load_text(benchmark::State& state)
{
    const std::string path = series_file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new field each time makes every load start empty; its construction and destruction are
        // timed too.
        QPlainTextEdit edit;
        benchmark::DoNotOptimize(load_text_file(&edit, path));
    }
    std::remove(path.c_str());
}
BENCHMARK(load_text)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void save_text(benchmark::State& state)
{
    const std::string path = series_file(static_cast<int>(state.range(0)));
    QPlainTextEdit edit;
    load_text_file(&edit, path);
    for (auto _ : state)
        benchmark::DoNotOptimize(save_text_file(&edit, path));
    std::remove(path.c_str());
}
BENCHMARK(save_text)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need the application object first. It also removes Qt's own options from argc before
    // the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
