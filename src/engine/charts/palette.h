// The program's colours: a colour word and the palette of 16 fixed colours that the colour
// menus, the settings file and the palette rotation choose from.
#pragma once

#include <array>
#include <cstdint>

namespace quilmor {

// A 24-bit RGB colour in a 32-bit word: red in the lowest byte, then green, then blue, top byte
// 0. Colours are compared as whole words.
using Colour = std::uint32_t;

constexpr Colour make_colour(int red, int green, int blue)
{
    return static_cast<Colour>(red & 0xFF) | static_cast<Colour>(green & 0xFF) << 8 |
           static_cast<Colour>(blue & 0xFF) << 16;
}

constexpr int colour_red(Colour c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int colour_green(Colour c)
{
    return static_cast<int>(c >> 8 & 0xFF);
}
constexpr int colour_blue(Colour c)
{
    return static_cast<int>(c >> 16 & 0xFF);
}

inline constexpr int palette_size = 16;

inline constexpr std::array<Colour, palette_size> palette = {
    make_colour(0, 0, 0),       // 0 black
    make_colour(0, 0, 128),     // 1 navy
    make_colour(0, 128, 0),     // 2 green
    make_colour(128, 0, 0),     // 3 maroon
    make_colour(0, 128, 128),   // 4 teal
    make_colour(128, 0, 128),   // 5 purple
    make_colour(128, 128, 0),   // 6 olive
    make_colour(192, 192, 192), // 7 silver
    make_colour(112, 112, 112), // 8 grey
    make_colour(0, 0, 255),     // 9 blue
    make_colour(0, 255, 0),     // 10 lime
    make_colour(255, 0, 0),     // 11 red
    make_colour(0, 255, 255),   // 12 cyan
    make_colour(255, 0, 255),   // 13 magenta
    make_colour(255, 255, 0),   // 14 yellow
    make_colour(255, 255, 255), // 15 white
};

// The smallest palette index whose colour equals `colour`, 0 to 15; 16 when none does.
int palette_index_of(Colour colour);

} // namespace quilmor
