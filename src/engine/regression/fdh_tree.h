// The k-d tree over the DMUs' points (inputs, -outputs) through which the FDH analysis meets
// only the candidates that can dominate a DMU: those inside its dominance orthant.
#pragma once

#include <cstddef>
#include <vector>

namespace quilmor {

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

// The tree of the DMUs `rows` of `table` (N rows of `width` values, the first `m` inputs), with
// the outputs negated: d weakly dominates o exactly when p_d <= p_o in every coordinate. The rows
// must hold no non-number.
KdTree build_tree(const std::vector<double>& table, const std::vector<int>& rows, int m, int width);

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
        const std::size_t id = static_cast<std::size_t>(stack.back());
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
                visit(t.order[i], &t.points[static_cast<std::size_t>(i) * w]);
        } else if (node.left < 0) {
            for (int i = node.lo; i < node.hi; ++i) {
                const double* p = &t.points[static_cast<std::size_t>(i) * w];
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

} // namespace quilmor
