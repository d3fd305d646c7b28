// Building the k-d tree of the FDH analysis: nodes split at the median of their widest
// coordinate down to small leaves, each with its points' bounding box.
#include "regression/fdh_tree.h"

#include <algorithm>
#include <cstddef>

namespace quilmor {

namespace {

// Builds a k-d tree by reordering row numbers rather than moving points. build_tree fills a
// scratch table, with outputs negated, that is indexed by original row; build_node then
// recursively partitions t.order and appends nodes and boxes. The points are copied only after the
// recursion, when the order is final. Each subtree covers one contiguous range of order, so
// find_dominators can visit a fully enclosed node without descending.
constexpr int leaf_size = 16;

int build_node(KdTree& t, std::vector<double>& scratch, int lo, int hi)
{
    const int w = t.width;
    const int id = static_cast<int>(t.nodes.size());
    // Appended before its children, so the root is node 0, where find_dominators starts.
    t.nodes.push_back({lo, hi, -1, -1});
    t.low.resize(t.low.size() + w);
    t.high.resize(t.high.size() + w);
    // These pointers last only until the recursive calls resize the vectors, so the box is
    // finished and the axis chosen first.
    double* low = &t.low[static_cast<size_t>(id) * w];
    double* high = &t.high[static_cast<size_t>(id) * w];
    for (int k = 0; k < w; ++k) {
        // Needs a non-empty range: build_tree returns early on no rows, and a split range has over
        // 16 points.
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
    // With lo = 0 and hi = 17, mid is 8: halves of 8 and 9 points.
    const int mid = lo + (hi - lo) / 2;
    // Values equal to the median may land in both halves; the search compares boxes, not a
    // splitting plane.
    std::nth_element(t.order.begin() + lo, t.order.begin() + mid, t.order.begin() + hi,
                     [&](int a, int b) {
                         return scratch[static_cast<size_t>(a) * w + axis] <
                                scratch[static_cast<size_t>(b) * w + axis];
                     });
    const int left = build_node(t, scratch, lo, mid);
    const int right = build_node(t, scratch, mid, hi);
    // Indexed afresh, because the recursion may have reallocated t.nodes.
    t.nodes[id].left = left;
    t.nodes[id].right = right;
    return id;
}

} // namespace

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
            // Negation makes smaller better everywhere: outputs 5 and 3 become -5 and -3.
            scratch[static_cast<size_t>(d) * width + k] = k < m ? v : -v;
        }
    build_node(t, scratch, 0, static_cast<int>(rows.size()));
    t.points.resize(rows.size() * width);
    for (size_t i = 0; i < rows.size(); ++i)
        std::copy_n(&scratch[static_cast<size_t>(t.order[i]) * width], width, &t.points[i * width]);
    return t;
}

} // namespace quilmor
