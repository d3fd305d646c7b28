// What a transformation of the current series answers: the new values, a refusal with its
// message, or nothing to do; and the difference order the Workspace keeps afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quilmor {

enum class TransformOutcome {
    unchanged,     // guard failed or the answer was not accepted: nothing happens, silently
    refused,       // a value failed the command's check: show the refusal, change nothing
    out_of_memory, // the new series could not be held: "Memoria insufficiente"
    changed,       // `values` is the new current series; run the common refresh
};

enum class Refusal {
    none,
    reciprocal_of_zero,          // reciprocal, a value that counts as zero
    logarithm_of_not_positive,   // logarithm, a value that counts as not positive
    negative_power_of_zero,      // power with a negative exponent, a value exactly 0
    division_by_zero_series,     // quotient between series, a divisor that counts as zero
    width_not_positive,          // moving average, a width below 1
    series_shorter_than_window,  // moving average, no full window in the series
    lambda_not_valid,            // Hodrick-Prescott filter, a lambda negative or not finite
    series_too_short_for_filter, // Hodrick-Prescott filter, fewer than 3 values
    series_not_numeric,          // Hodrick-Prescott filter, a value that is not a number
};

struct TransformResult {
    TransformOutcome outcome = TransformOutcome::unchanged;
    Refusal refusal = Refusal::none;
    // The new series values when outcome is changed; empty otherwise.
    std::vector<double> values;
    // The difference order after the command; empty when the command leaves it as it was.
    std::optional<std::uint32_t> difference_order;
};

// Caption of every refusal's warning box: a single blank.
inline constexpr char refusal_caption[] = " ";
// Message and caption shown when a new series cannot be held in memory.
inline constexpr char out_of_memory_message[] = "Memoria insufficiente";
inline constexpr char out_of_memory_caption[] = "Quilmor";

// The warning text of a refusal (UTF-8); empty for Refusal::none.
const char* refusal_message(Refusal refusal);

// Whether the refusal's warning box is owned by the main window (the quotient between series
// shows its box without an owner).
bool refusal_has_owner_window(Refusal refusal);

} // namespace quilmor
