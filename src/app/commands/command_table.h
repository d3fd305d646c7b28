// The command table: one row per command number with its menu text, key, guards and handler,
// and the layout of the menu bar. The command words themselves are in view/command_word.h.
#pragma once

#include "view/command_word.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quilmor {

// What a command needs before it may act; a command that lacks any of it does nothing at all.
enum Need : std::uint16_t {
    needs_nothing = 0,
    needs_series = 1 << 0,             // series count > 0
    needs_two_values = 1 << 1,         // series count >= 2
    needs_three_values = 1 << 2,       // series count >= 3
    needs_view = 1 << 3,               // view mode != 0
    needs_line_view = 1 << 4,          // view mode = 1
    needs_file_mode = 1 << 5,          // not in folder mode
    needs_selected = 1 << 6,           // a selected entry in the selection list
    needs_selected_not_first = 1 << 7, // ... and it is not the first entry
    needs_double_click = 1 << 8,       // the list's double-click code, 2
    needs_graph_click = 1 << 9,        // the graph area's double-click code, 1
};

// What a handler is given: the number of its row and the notification code that came with it.
struct CommandCall {
    int number;
    int code;
};

// A command's operation, run once its guards have passed. It answers whether it changed the
// current series; a row marked `refresh` then ends in the common refresh (statistics,
// autocorrelation, spectrum and the line chart). Other rows' answers are not read.
using CommandHandler = bool (*)(const CommandCall&);

// One command, everything about it in one row of the table in command_table.cpp: its number,
// the text of its menu item before the key hint (null for keys and control notifications), its
// accelerator key in the portable text form of a key sequence (null for none), the key hint when
// the menu shows one that is not its own key, whether the item carries a check mark, its guards,
// whether it ends in the common refresh, its handler, what it does when a guard fails (null:
// nothing), and for a command with no menu item what it is and does, as the help and the manual
// page say it ("the folder list's double-click: enters the folder").
struct Command {
    int number;
    const char* label;
    const char* key;
    const char* hint;
    bool checkable;
    std::uint16_t needs;
    bool refresh;
    CommandHandler handler;
    CommandHandler silenced = nullptr;
    const char* action = nullptr;
    // Derived from the row by command_table(): the item's whole text, the label followed by
    // "\t" and the hint (or the key) when there is one; null when the label is.
    const char* menu_text = nullptr;
};

// Every command that handle_command acts on, in the order of the table; any other number is
// ignored.
std::span<const Command> command_table();

// The command of `number`, or null when the table has none.
const Command* find_command(int number);

// The menu bar as a flat list: a Menu entry opens a top-level menu, Submenu opens a submenu
// inside the open one, End closes the innermost open one; Item names a command by number.
struct MenuEntry {
    enum Kind : std::uint8_t { menu, submenu, end, item, separator };
    Kind kind;
    int number;       // Item only
    const char* text; // Menu and Submenu only
};

std::span<const MenuEntry> menu_layout();

// The accelerator keys, each with its command, in the order of the command table (the rows
// that have a key).
struct Accelerator {
    const char* key;
    int number;
};

std::span<const Accelerator> accelerator_table();

// A command as the help and the manual page list it: the menus that lead to its item, from the
// menu bar down ("Analisi > Misura su frontiera FDH"), and the item's text, both as shown
// without their "&" marks and closing blanks; its key; and for a command with no menu item what
// it is and does (the row's `action`).
struct CommandReference {
    int number;
    std::string menu_path;
    std::string item;
    std::string key;
    std::string action;
};

// Every command: the menu items in the order of the menu bar, then the other rows in the order
// of the table.
std::vector<CommandReference> command_reference();

} // namespace quilmor
