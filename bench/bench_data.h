// What the benchmarks share: series, so that the engine's and the commands' timings are over the
// same values, and a folder of its own for the files a run writes.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace quilmor {

inline constexpr int bench_series_size = 1'000'000;

// A million positive values with ties (a grid of 0.001), as a measured series would have.
inline const std::vector<double>& bench_values()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 random(20240601);
        std::uniform_int_distribution<int> pick(1, 500000);
        std::vector<double> v(bench_series_size);
        for (double& x : v)
            x = pick(random) * 0.001;
        return v;
    }();
    return values;
}

// A folder of its own for a benchmark program's files (/tmp itself when none can be made),
// removed at the end of the run together with `files`, the names the program writes in it.
struct BenchFolder {
    std::string path;
    std::vector<std::string> files;

    explicit BenchFolder(std::initializer_list<const char*> names,
                         std::string name_template = "/tmp/quilmor-bench-XXXXXX")
        : files(names.begin(), names.end())
    {
        path = ::mkdtemp(name_template.data()) ? name_template : "/tmp";
    }
    ~BenchFolder()
    {
        for (const std::string& name : files)
            ::unlink(file(name).c_str());
        ::rmdir(path.c_str());
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
};

} // namespace quilmor
