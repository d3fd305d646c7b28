// FDH analysis: dominators of each DMU found through a k-d tree over (inputs, −outputs), so a
// DMU meets only the candidates inside its dominance orthant (fdh_tree.h); the result files and
// the report are fdh_files.cpp's.
#include "regression/fdh.h"

#include "regression/fdh_tree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quilmor {

namespace {

// Running results of one evaluated DMU.
struct Evaluation {
    int weak = 0;
    int strong = 0;
    double input = 1.0;
    int input_from = -1;
    double output = 1.0;
    int output_from = -1;
};

bool weakly_dominates(const double* xo, const double* xd, int m, int width)
{
    for (int c = 0; c < m; ++c)
        if (xo[c] < xd[c])
            return false;
    for (int c = m; c < width; ++c)
        if (xo[c] > xd[c])
            return false;
    return true;
}

// Adds the weak dominator d to the evaluation of o. xo and xd are both the DMUs' values or both
// their tree points: negating the outputs changes no ratio y_o/y_d, bit for bit, nor any test.
void count_dominator(Evaluation& e, const double* xo, const double* xd, int d, int m, int width)
{
    ++e.weak;
    double in = xd[0] / xo[0];
    for (int c = 1; c < m; ++c) {
        const double r = xd[c] / xo[c];
        if (r > in)
            in = r;
    }
    double out = xo[m] / xd[m];
    for (int c = m + 1; c < width; ++c) {
        const double r = xo[c] / xd[c];
        if (r > out)
            out = r;
    }
    for (int c = 0; c < width; ++c) {
        if (xo[c] != xd[c]) {
            ++e.strong;
            break;
        }
    }
    // Taken in candidate order, the minimum keeps the first of equal scores; that tells 0 from −0
    // apart in the files. Dominators arrive here in tree order, so a tie goes to the lower index.
    if (in < e.input || (in == e.input && d < e.input_from)) {
        e.input = in;
        e.input_from = d;
    }
    if (out < e.output || (out == e.output && d < e.output_from)) {
        e.output = out;
        e.output_from = d;
    }
}

bool has_non_number(const double* x, int width)
{
    for (int k = 0; k < width; ++k)
        if (std::isnan(x[k]))
            return true;
    return false;
}

// The dominators of DMU o among the N rows of `table`: through the tree when o's own values are
// all numbers (with the rows holding a non-number checked one by one), else against every row.
// `po` and `stack` are scratch of the caller's.
Evaluation evaluate_dmu(const std::vector<double>& table, const KdTree& tree,
                        const std::vector<int>& odd_rows, int o, int n, int m, int width,
                        std::vector<double>& po, std::vector<int>& stack)
{
    Evaluation e;
    const double* xo = &table[static_cast<size_t>(o) * width];
    auto check = [&](int d) {
        const double* xd = &table[static_cast<size_t>(d) * width];
        if (d != o && weakly_dominates(xo, xd, m, width))
            count_dominator(e, xo, xd, d, m, width);
    };
    if (has_non_number(xo, width)) {
        for (int d = 0; d < n; ++d)
            check(d);
        return e;
    }
    for (int k = 0; k < width; ++k)
        po[k] = k < m ? xo[k] : -xo[k];
    find_dominators(tree, po.data(), stack, [&](int d, const double* pd) {
        if (d != o)
            count_dominator(e, po.data(), pd, d, m, width);
    });
    for (int d : odd_rows)
        check(d);
    return e;
}

} // namespace

FdhResult analyse_fdh(const std::vector<std::vector<double>>& columns, int input_count,
                      const FdhProgress& progress)
{
    FdhResult r;
    const int width = static_cast<int>(columns.size());
    const int m = input_count;
    if (m < 1 || m >= width)
        return r;
    size_t shortest = columns[0].size();
    for (const auto& column : columns)
        shortest = std::min(shortest, column.size());
    const int n = static_cast<int>(shortest);
    r.dmu_count = n;
    r.input_count = m;
    r.output_count = width - m;
    r.strong_counts.assign(n, 0);
    r.weak_counts.assign(n, 0);
    r.input_measures.assign(n, 1.0);
    r.output_measures.assign(n, 1.0);
    if (n == 0)
        return r;

    std::vector<double> table(static_cast<size_t>(n) * width);
    for (int c = 0; c < width; ++c)
        for (int o = 0; o < n; ++o)
            table[static_cast<size_t>(o) * width + c] = columns[c][o];

    // A non-number compares false both ways, so it never fails a dominance test: rows holding one
    // are checked against every candidate one by one instead of through the tree.
    std::vector<int> clean_rows;
    std::vector<int> odd_rows;
    for (int o = 0; o < n; ++o)
        (has_non_number(&table[static_cast<size_t>(o) * width], width) ? odd_rows : clean_rows)
            .push_back(o);
    const KdTree tree = build_tree(table, clean_rows, m, width);

    if (progress && n > 0)
        progress->start(n);
    std::vector<double> po(width);
    std::vector<int> stack;
    for (int o = 0; o < n; ++o) {
        const Evaluation e = evaluate_dmu(table, tree, odd_rows, o, n, m, width, po, stack);
        r.strong_counts[o] = e.strong;
        r.weak_counts[o] = e.weak;
        r.input_measures[o] = e.input;
        r.output_measures[o] = e.output;
        if (progress)
            progress->advance(1);
    }
    return r;
}

} // namespace quilmor
