// FDH analysis: dominators of each DMU found through a k-d tree over (inputs, −outputs), so a
// DMU meets only the candidates inside its dominance orthant; the result files and the report.
#include "regression/fdh.h"

#include "files/c_format.h"
#include "files/replace_file.h"
#include "files/series_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace quilmor {

namespace {

constexpr int leaf_size = 16;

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

struct KdNode {
    int lo = 0;
    int hi = 0;
    int left = -1; // -1: a leaf
    int right = -1;
};

// Points p = (inputs, −outputs) of the DMUs without non-numbers: d weakly dominates o exactly
// when p_d <= p_o in every coordinate. Points are stored in tree order; order[i] is the DMU.
struct KdTree {
    int width = 0;
    std::vector<int> order;
    std::vector<double> points;
    std::vector<KdNode> nodes;
    std::vector<double> low; // bounding box of each node, `width` values per node
    std::vector<double> high;
};

int build_node(KdTree& t, std::vector<double>& scratch, int lo, int hi)
{
    const int w = t.width;
    const int id = static_cast<int>(t.nodes.size());
    t.nodes.push_back({lo, hi, -1, -1});
    t.low.resize(t.low.size() + w);
    t.high.resize(t.high.size() + w);
    double* low = &t.low[static_cast<size_t>(id) * w];
    double* high = &t.high[static_cast<size_t>(id) * w];
    for (int k = 0; k < w; ++k) {
        low[k] = scratch[static_cast<size_t>(t.order[lo]) * w + k];
        high[k] = low[k];
    }
    for (int i = lo + 1; i < hi; ++i) {
        const double* p = &scratch[static_cast<size_t>(t.order[i]) * w];
        for (int k = 0; k < w; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    if (hi - lo <= leaf_size)
        return id;
    int axis = -1;
    double widest = 0.0;
    for (int k = 0; k < w; ++k) {
        const double spread = high[k] - low[k]; // ∞ − ∞ is a non-number and is never chosen
        if (spread > widest) {
            widest = spread;
            axis = k;
        }
    }
    if (axis < 0)
        return id; // all points equal: the box test settles the whole node at once
    const int mid = lo + (hi - lo) / 2;
    std::nth_element(t.order.begin() + lo, t.order.begin() + mid, t.order.begin() + hi,
                     [&](int a, int b) {
                         return scratch[static_cast<size_t>(a) * w + axis] <
                                scratch[static_cast<size_t>(b) * w + axis];
                     });
    const int left = build_node(t, scratch, lo, mid);
    const int right = build_node(t, scratch, mid, hi);
    t.nodes[id].left = left;
    t.nodes[id].right = right;
    return id;
}

KdTree build_tree(const std::vector<double>& table, const std::vector<int>& rows, int m, int width)
{
    KdTree t;
    t.width = width;
    t.order = rows;
    if (rows.empty())
        return t;
    const size_t n = table.size() / width;
    std::vector<double> scratch(n * width);
    for (int d : rows)
        for (int k = 0; k < width; ++k) {
            const double v = table[static_cast<size_t>(d) * width + k];
            scratch[static_cast<size_t>(d) * width + k] = k < m ? v : -v;
        }
    build_node(t, scratch, 0, static_cast<int>(rows.size()));
    t.points.resize(rows.size() * width);
    for (size_t i = 0; i < rows.size(); ++i)
        std::copy_n(&scratch[static_cast<size_t>(t.order[i]) * width], width, &t.points[i * width]);
    return t;
}

// Calls visit(d, p_d) for every DMU d of the tree whose point p_d is <= po in every coordinate.
template <class Visit>
void find_dominators(const KdTree& t, const double* po, std::vector<int>& stack, Visit visit)
{
    if (t.nodes.empty())
        return;
    const int w = t.width;
    stack.clear();
    stack.push_back(0);
    while (!stack.empty()) {
        const KdNode node = t.nodes[stack.back()];
        const size_t id = static_cast<size_t>(stack.back());
        stack.pop_back();
        const double* low = &t.low[id * w];
        const double* high = &t.high[id * w];
        bool outside = false;
        bool inside = true;
        for (int k = 0; k < w; ++k) {
            if (low[k] > po[k]) {
                outside = true;
                break;
            }
            if (high[k] > po[k])
                inside = false;
        }
        if (outside)
            continue;
        if (inside) {
            for (int i = node.lo; i < node.hi; ++i)
                visit(t.order[i], &t.points[static_cast<size_t>(i) * w]);
        } else if (node.left < 0) {
            for (int i = node.lo; i < node.hi; ++i) {
                const double* p = &t.points[static_cast<size_t>(i) * w];
                int k = 0;
                while (k < w && p[k] <= po[k])
                    ++k;
                if (k == w)
                    visit(t.order[i], p);
            }
        } else {
            stack.push_back(node.right);
            stack.push_back(node.left);
        }
    }
}

bool has_non_number(const double* x, int width)
{
    for (int k = 0; k < width; ++k)
        if (std::isnan(x[k]))
            return true;
    return false;
}

std::string path_in(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Passes the warnings of count_series_file on with the entry's own name, not its path.
class EntryWarnings : public SeriesFileWarnings {
  public:
    EntryWarnings(SeriesFileWarnings* target, const std::string& entry)
        : target_(target), entry_(entry)
    {
    }
    void cannot_open(const std::string&) override { target_->cannot_open(entry_); }
    void not_numeric(const std::string&) override { target_->not_numeric(entry_); }

  private:
    SeriesFileWarnings* target_;
    const std::string& entry_;
};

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

    if (progress)
        progress(0, n);
    std::vector<double> po(width);
    std::vector<int> stack;
    for (int o = 0; o < n; ++o) {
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
        } else {
            for (int k = 0; k < width; ++k)
                po[k] = k < m ? xo[k] : -xo[k];
            find_dominators(tree, po.data(), stack, [&](int d, const double* pd) {
                if (d != o)
                    count_dominator(e, po.data(), pd, d, m, width);
            });
            for (int d : odd_rows)
                check(d);
        }
        r.strong_counts[o] = e.strong;
        r.weak_counts[o] = e.weak;
        r.input_measures[o] = e.input;
        r.output_measures[o] = e.output;
        if (progress)
            progress(o + 1, n);
    }
    return r;
}

std::string format_fdh_count_file(const std::vector<int>& counts)
{
    std::string out;
    out.reserve(counts.size() * 6);
    char buf[16];
    for (int v : counts) {
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        out.append(buf, end);
        out += "\r\n";
    }
    return out;
}

std::string format_fdh_measure_file(const std::vector<double>& measures)
{
    std::string out;
    out.reserve(measures.size() * 10);
    for (double v : measures)
        c_append(out, "%8.6f\r\n", v);
    return out;
}

std::string format_fdh_report(const FdhResult& result, const std::vector<std::string>& names)
{
    const int m = result.input_count;
    const int q = result.output_count;
    auto name = [&](int i) {
        return i < static_cast<int>(names.size()) ? names[i] : std::string();
    };
    std::string out = c_format("Punteggi sulla frontiera FDH per %i DMUs.\r\n\r\nInput %i:\r\n",
                               result.dmu_count, m);
    for (int i = 0; i < m; ++i)
        out += name(i) + "\r\n";
    c_append(out, "\r\nOutput %i:\r\n", q);
    for (int i = m; i < m + q; ++i)
        out += name(i) + "\r\n";
    out += "\r\n\r\nFile generati:\r\n";
    out += std::string(fdh_strong_file) + "\tconteggio dei dominanti in senso forte\r\n";
    out += std::string(fdh_weak_file) + "\tconteggio dei dominanti in senso debole\r\n";
    out += std::string(fdh_input_file) + "\tmisura di Debreu e Farrell sugli input\r\n";
    out += std::string(fdh_output_file) + "\tmisura di Debreu e Farrell sugli output\r\n";
    return out;
}

bool write_fdh_files(const std::string& folder, const FdhResult& result,
                     const std::vector<std::string>& names, std::string* failed_file)
{
    const std::pair<const char*, std::string> files[] = {
        {fdh_strong_file, format_fdh_count_file(result.strong_counts)},
        {fdh_weak_file, format_fdh_count_file(result.weak_counts)},
        {fdh_input_file, format_fdh_measure_file(result.input_measures)},
        {fdh_output_file, format_fdh_measure_file(result.output_measures)},
        {fdh_report_file, format_fdh_report(result, names)},
    };
    std::vector<FileContents> replaced;
    for (const auto& [name, bytes] : files)
        replaced.push_back({path_in(folder, name), bytes});
    if (const int failed = replace_files(replaced); failed >= 0) {
        if (failed_file)
            *failed_file = files[failed].first;
        return false;
    }
    if (failed_file)
        failed_file->clear();
    return true;
}

FdhRun run_fdh_files(const std::string& folder, const std::vector<std::string>& names,
                     int input_count, SeriesFileWarnings* warnings, const FdhProgress& progress)
{
    FdhRun run;
    if (input_count < 1 || input_count >= static_cast<int>(names.size()))
        return run;
    int n = -1;
    for (const std::string& name : names) {
        EntryWarnings entry_warnings(warnings, name);
        const int count =
            count_series_file(path_in(folder, name), warnings ? &entry_warnings : nullptr);
        if (n < 0 || count < n)
            n = count;
    }
    if (n <= 0)
        return run;
    std::vector<std::vector<double>> columns(names.size(), std::vector<double>(n));
    for (size_t c = 0; c < names.size(); ++c)
        read_series_file(path_in(folder, names[c]), columns[c].data(), n);
    run.result = analyse_fdh(columns, input_count, progress);
    run.written = write_fdh_files(folder, run.result, names, &run.failed_file);
    return run;
}

} // namespace quilmor
