// The command numbers, menu texts and keys of the main window, and the menu bar's layout.
#include "commands/command_table.h"

#include <algorithm>
#include <array>

namespace quilmor {

namespace {

constexpr Command commands[] = {
    {1001, "&Cartelle", nullptr, true},
    {1002, "&File", nullptr, true},
    {1003, "&Seleziona\tIns", nullptr, false},
    {1004, "&Deseleziona\tCanc", nullptr, false},
    {6669, "Ed&ita serie\tCtrl+Q", "Ctrl+Q", false},
    {1005, "&Serie\tCtrl+U", "Ctrl+U", false},
    {6777, "&Autocorrelazione", nullptr, false},
    {6888, "S&pettro", nullptr, false},
    {1006, "&Onde", nullptr, false},
    {1008, "&Grafico...", nullptr, false},
    {6667, "Cancella Gra&fico\tCtrl+C", "Ctrl+C", false},
    {1007, "Eli&mina serie\tAlt+Y", "Alt+Y", false},
    {5000, "&Esci \tAlt+Q", "Alt+Q", false},
    {1010, "&Istogramma\tCtrl+A", "Ctrl+A", false},
    {1012, "&Autocorrelazione\tCtrl+S", "Ctrl+S", false},
    {6664, "&Correlogramma\tCtrl+D", "Ctrl+D", false},
    {1013, "&Spettro     \tCtrl+F", "Ctrl+F", false},
    {6660, "Grafico ra&diale\tCtrl+G", "Ctrl+G", false},
    {6665, "&GraficoXY\tCtrl+X", "Ctrl+X", false},
    {6662, "&Correlazione incrociata\tCtrl+Z", "Ctrl+Z", false},
    {2000, "S&tatistica\tCtrl+E", "Ctrl+E", false},
    {6663, "Correla&zione\tCtrl+R", "Ctrl+R", false},
    {1011, "&Regressione\tCtrl+T", "Ctrl+T", false},
    {6668, "R&isultati regrs/corr\tCtrl+W", "Ctrl+W", false},
    {3777, "&Debreu-Farrel e Dominanti", nullptr, false},
    {3778, "&Riepilogo FDH", nullptr, false},
    {1020, "&Vettore num. naturali", nullptr, false},
    {1021, "Vettore num cas&uali", nullptr, false},
    {1022, "&Reciproco", nullptr, false},
    {1023, "&Esponenziale", nullptr, false},
    {1024, "&Logaritmo", nullptr, false},
    {1025, "&Coseno", nullptr, false},
    {1026, "&Seno", nullptr, false},
    {1027, "&Arcotangente", nullptr, false},
    {1051, "&Somma", nullptr, false},
    {1052, "&Moltiplica", nullptr, false},
    {1053, "So&ttrai", nullptr, false},
    {1054, "&Dividi", nullptr, false},
    {1055, "&Eleva a potenza", nullptr, false},
    {4501, "&Ordina", nullptr, false},
    {1056, "&Somma", nullptr, false},
    {1057, "&Moltiplica", nullptr, false},
    {1058, "So&ttrai", nullptr, false},
    {1059, "&Dividi", nullptr, false},
    {1060, "&Accoda", nullptr, false},
    {1028, "&Differenze prime\tCtrl+V", "Ctrl+V", false},
    {4777, "Cu&mulata\tCtrl+H", "Ctrl+H", false},
    {3001, "&Trend", nullptr, true},
    {3002, "&Intercetta", nullptr, true},
    {6659, "&Periodo grafico radiale", nullptr, false},
    {3003, "&Griglia\tCtrl+B", "Ctrl+B", true},
    {7777, "Co&nfronto\tCtrl+N", "Ctrl+N", true},
    {7678, "&Muovi indice\t  <-/->", nullptr, false},
    {2001, "&nero", nullptr, false},
    {2002, "b&ianco", nullptr, false},
    {2003, "&rosso", nullptr, false},
    {2004, "&verde", nullptr, false},
    {2005, "&blu", nullptr, false},
    {2006, "&celeste", nullptr, false},
    {2007, "&grigio", nullptr, false},
    {2008, "gi&allo", nullptr, false},
    {2009, "vio&la", nullptr, false},
    {2021, "&nero", nullptr, false},
    {2022, "b&ianco", nullptr, false},
    {2023, "&rosso", nullptr, false},
    {2024, "&verde", nullptr, false},
    {2025, "&blu", nullptr, false},
    {2026, "&celeste", nullptr, false},
    {2027, "&grigio", nullptr, false},
    {2028, "gi&allo", nullptr, false},
    {2029, "vio&la", nullptr, false},
    {2031, "&nero", nullptr, false},
    {2032, "b&ianco", nullptr, false},
    {2033, "&rosso", nullptr, false},
    {2034, "&verde", nullptr, false},
    {2035, "&blu", nullptr, false},
    {2036, "&celeste", nullptr, false},
    {2037, "&grigio", nullptr, false},
    {2038, "gi&allo", nullptr, false},
    {2039, "vio&la", nullptr, false},
    {2999, "&Ruota colori", nullptr, true},
    {3000, "Sal&va opzioni", nullptr, false},
    {6666, "&Informazioni", nullptr, false},
    {9, nullptr, "Tab", false},
    {45, nullptr, "Ins", false},
    {46, nullptr, "Del", false},
    {7675, nullptr, "Right", false},
    {7676, nullptr, "Left", false},
    {7876, nullptr, "Space", false},
    {103, nullptr, nullptr, false},
    {104, nullptr, nullptr, false},
    {110, nullptr, nullptr, false},
    {112, nullptr, nullptr, false},
    {116, nullptr, nullptr, false},
    {118, nullptr, nullptr, false},
};

using E = MenuEntry;
constexpr E menu(const char* text)
{
    return {E::Menu, 0, text};
}
constexpr E submenu(const char* text)
{
    return {E::Submenu, 0, text};
}
constexpr E item(int number)
{
    return {E::Item, number, nullptr};
}
constexpr E end{E::End, 0, nullptr};
constexpr E separator{E::Separator, 0, nullptr};

// One line per run of items between separators, as the menus show them.
// clang-format off
constexpr MenuEntry menu_bar[] = {
    menu("&Selezione"),
    item(1001), item(1002), separator, item(1003), item(1004), separator, item(6669),
    submenu("S&alva"), item(1005), item(6777), item(6888), item(1006), item(1008), end,
    separator, item(6667), separator, item(1007), separator, item(5000),
    end,

    menu("&Analisi"),
    item(1010), item(1012), item(6664), item(1013), item(6660), separator, item(6665),
    item(6662), separator, item(2000), item(6663), item(1011), item(6668), separator,
    submenu("&Misura su frontiera FDH"), item(3777), item(3778), end,
    end,

    menu("&Trasformazioni"),
    item(1020), item(1021), item(1022), item(1023), item(1024), item(1025), item(1026),
    item(1027), separator,
    submenu("&Operatori sulla serie"), item(1051), item(1052), item(1053), item(1054),
    item(1055), item(4501), end,
    separator,
    submenu("O&perazioni tra serie"), item(1056), item(1057), item(1058), item(1059),
    item(1060), end,
    separator, item(1028), item(4777),
    end,

    menu("&Opzioni"),
    item(3001), item(3002), separator, item(6659), item(3003), item(7777), item(7678), separator,
    submenu("C&olori"),
    submenu("&Linea"), item(2001), item(2002), item(2003), item(2004), item(2005), item(2006),
    item(2007), item(2008), item(2009), end,
    submenu("&Sfondo"), item(2021), item(2022), item(2023), item(2024), item(2025), item(2026),
    item(2027), item(2028), item(2029), end,
    submenu("&Testo"), item(2031), item(2032), item(2033), item(2034), item(2035), item(2036),
    item(2037), item(2038), item(2039), end,
    end,
    item(2999), separator, item(3000),
    end,

    menu("&?"),
    item(6666),
    end,
};
// clang-format on

// clang-format off
constexpr Accelerator accelerators[] = {
    {"Ins", 45},      {"Tab", 9},        {"Del", 46},       {"Ctrl+C", 6667}, {"Ctrl+S", 1012},
    {"Ctrl+F", 1013}, {"Alt+Q", 5000},   {"Ctrl+V", 1028},  {"Alt+Y", 1007},  {"Ctrl+A", 1010},
    {"Ctrl+T", 1011}, {"Ctrl+E", 2000},  {"Ctrl+W", 6668},  {"Ctrl+X", 6665}, {"Ctrl+D", 6664},
    {"Ctrl+Z", 6662}, {"Ctrl+G", 6660},  {"Ctrl+Q", 6669},  {"Ctrl+B", 3003}, {"Ctrl+R", 6663},
    {"Ctrl+N", 7777}, {"Ctrl+H", 4777},  {"Ctrl+U", 1005},  {"Left", 7676},   {"Right", 7675},
    {"Space", 7876},
};
// clang-format on

static_assert(std::size(accelerators) == 26);

} // namespace

std::span<const Command> command_table()
{
    return commands;
}

const Command* find_command(int number)
{
    const auto* it = std::find_if(std::begin(commands), std::end(commands),
                                  [number](const Command& c) { return c.number == number; });
    return it == std::end(commands) ? nullptr : it;
}

std::span<const MenuEntry> menu_layout()
{
    return menu_bar;
}

std::span<const Accelerator> accelerator_table()
{
    return accelerators;
}

} // namespace quilmor
