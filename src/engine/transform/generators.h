// The two generators: the natural numbers 1 … k of a length asked for, and uniform random
// values in [-r, r] of the current length.
#pragma once

#include "transform/transform_result.h"

#include <cstdint>
#include <string_view>

namespace quilmor {

inline constexpr char natural_numbers_caption[] = "numero dati?";
inline constexpr char random_radius_caption[] = "raggio dell'intervallo random?";

// Largest length the natural-number generator accepts.
inline constexpr long long max_natural_numbers = 100000;

// The series 1, 2, …, k for the integer answer k (read_integer_answer). Needs no current
// series. k outside 1 … 100000 (Cancel, empty or non-numeric text included) leaves everything
// unchanged. Sets the difference order to 0.
TransformResult generate_natural_numbers(std::string_view answer);

// The generator of the random values: the sample generator of the C standard (a 32-bit linear
// congruential state, 15 bits per draw), so a seed gives the same values on every platform.
struct RandomGenerator {
    std::uint32_t state = 1;
};

// Seeds `generator`, as srand does.
void seed_random(RandomGenerator& generator, std::uint32_t seed);

// The next draw, uniform in 0 … 32767 inclusive, as rand does.
int next_random(RandomGenerator& generator);

// The seed of the random-values command: the low 15 bits of the millisecond tick count.
std::uint32_t random_seed_from_ticks(std::uint64_t milliseconds);

// `count` random values for the real answer r (read_real_answer), from a generator seeded with
// `seed`: value i is (r + r) * k / 32767 - r for the i-th draw k, so k = 0 gives -r and
// k = 32767 gives +r exactly. Needs a current series (count > 0). r not greater than 0
// (Cancel included), and r so large that r + r overflows, leave everything unchanged. Sets the
// difference order to 0.
TransformResult generate_random_values(int count, std::string_view answer, std::uint32_t seed);

} // namespace quilmor
