// Round tick steps, tick values and tick labels.
#include "charts/axis_ticks.h"

#include "files/c_format.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace quilmor {

namespace {

// Tick numbers beyond this are not exact in a double: the scale is too narrow for its position.
constexpr double exact_limit = 4503599627370496.0; // 2^52

// The power of ten of a positive finite number, as an integer exponent.
int decimal_exponent(double x)
{
    return static_cast<int>(std::floor(std::log10(x)));
}

} // namespace

double round_tick_step(double raw_step)
{
    if (!(raw_step > 0) || !std::isfinite(raw_step))
        return 0;
    int exponent = decimal_exponent(raw_step);
    double base = std::pow(10.0, exponent);
    // log10 may be off by one near a power of ten; bring base to the power at or below raw_step.
    if (base > raw_step) {
        --exponent;
        base = std::pow(10.0, exponent);
    } else if (base * 10 <= raw_step) {
        ++exponent;
        base = std::pow(10.0, exponent);
    }
    for (double multiple : {1.0, 2.0, 5.0, 10.0}) {
        const double step = multiple * base;
        if (step >= raw_step && std::isfinite(step))
            return step;
    }
    // Every round step above raw_step overflows: the largest finite one.
    for (double multiple : {5.0, 2.0, 1.0})
        if (std::isfinite(multiple * base))
            return multiple * base;
    return base;
}

AxisTicks axis_ticks(double lo, double hi, int max_ticks)
{
    AxisTicks ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return ticks;
    if (lo > hi)
        std::swap(lo, hi);
    max_ticks = std::max(max_ticks, 2);
    if (lo == hi) {
        ticks.values.push_back(lo);
        return ticks;
    }
    // Half the span never overflows, even from -DBL_MAX to DBL_MAX.
    const double half_span = hi * 0.5 - lo * 0.5;
    // From a step well below the span's share, the smallest round step that gives no more than
    // max_ticks ticks (1-2-5 rounding of the share alone can leave a single tick).
    double step = round_tick_step(half_span / (max_ticks - 1) * 2 / 10);
    if (!(step > 0)) {
        // A span below the smallest step that can be formed (subnormal ends): one tick.
        ticks.values.push_back(lo);
        return ticks;
    }
    for (;;) {
        const double first = std::ceil(lo / step);
        const double last = std::floor(hi / step);
        if (std::fabs(first) > exact_limit || std::fabs(last) > exact_limit) {
            // The ends are too close together for their size: no round step lies between.
            ticks.values.push_back(lo);
            return ticks;
        }
        if (last - first + 1 <= max_ticks) {
            ticks.step = step;
            for (auto k = static_cast<std::int64_t>(first); k <= static_cast<std::int64_t>(last);
                 ++k) {
                const double v = static_cast<double>(k) * step;
                if (v >= lo && v <= hi)
                    ticks.values.push_back(v);
            }
            if (ticks.values.empty())
                ticks.values.push_back(lo);
            return ticks;
        }
        // Too many ticks: the next round step.
        const double next = round_tick_step(std::nextafter(step, DBL_MAX));
        if (!(next > step))
            break;
        step = next;
    }
    ticks.values.push_back(lo);
    return ticks;
}

std::string tick_label(double value, double step, double largest)
{
    if (value == 0)
        return "0";
    if (!std::isfinite(value))
        return c_format("%g", value);
    largest = std::max(std::fabs(largest), std::fabs(value));
    if (!(step > 0)) {
        // A single tick: enough digits to read the value.
        return c_format("%.6g", value);
    }
    const int step_exponent = decimal_exponent(step);
    const int largest_exponent = decimal_exponent(largest);
    if (largest_exponent < 6 && step_exponent >= -5)
        return c_format("%.*f", std::max(0, -step_exponent), value);
    const int digits = std::clamp(decimal_exponent(std::fabs(value)) - step_exponent, 0, 16);
    return c_format("%.*e", digits, value);
}

} // namespace quilmor
