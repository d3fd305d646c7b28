// The natural-number and random-value generators.
#include "transform/generators.h"

#include "transform/answers.h"
#include "transform/obtain_values.h"

#include <cmath>

namespace quilmor {

// Makes a series from an answer text, either by counting up or by drawing from a seeded
// congruential generator. Both commands check the answer first, then set the difference order,
// then obtain storage, so a rejected answer returns an untouched result while an allocation
// failure still carries order 0.
TransformResult generate_natural_numbers(std::string_view answer)
{
    TransformResult result;
    const long long k = read_integer_answer(answer);
    if (k < 1 || k > max_natural_numbers)
        return result;
    result.difference_order = 0;
    if (!obtain_values(result, static_cast<std::size_t>(k)))
        return result;
    for (long long i = 0; i < k; ++i)
        result.values[static_cast<std::size_t>(i)] = static_cast<double>(i + 1);
    result.outcome = TransformOutcome::changed;
    return result;
}

void seed_random(RandomGenerator& generator, std::uint32_t seed)
{
    generator.state = seed;
}

int next_random(RandomGenerator& generator)
{
    // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on. From state 1 the new
    // state is 1103527590, and dividing by 65536 gives the draw 16838.
    generator.state = generator.state * 1103515245u + 12345u;
    return static_cast<int>((generator.state / 65536u) % 32768u);
}

std::uint32_t random_seed_from_ticks(std::uint64_t milliseconds)
{
    return static_cast<std::uint32_t>(milliseconds & 32767u);
}

TransformResult generate_random_values(int count, std::string_view answer, std::uint32_t seed)
{
    TransformResult result;
    if (count <= 0)
        return result;
    // Writing the test below as !(r > 0) also rejects a value that is not a number.
    const double r = read_real_answer(answer);
    // An overflowing r + r would turn every draw into infinity or not a number.
    if (!(r > 0) || !std::isfinite(r + r))
        return result;
    result.difference_order = 0;
    if (!obtain_values(result, static_cast<std::size_t>(count)))
        return result;
    RandomGenerator generator;
    seed_random(generator, seed);
    for (double& value : result.values) {
        const int k = next_random(generator);
        value = (r + r) * k / 32767 - r;
    }
    result.outcome = TransformOutcome::changed;
    return result;
}

} // namespace quilmor
