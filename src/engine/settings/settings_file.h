// The settings file: the three colours and the three switches that "Sal&va opzioni" keeps, as
// the 19-byte record the program writes or the 16-byte default text of the first start.
#pragma once

#include "charts/palette.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quilmor {

// The options that the settings file holds; the initial values are the defaults.
struct Settings {
    Colour background_colour = palette[7];
    Colour line_colour = palette[0];
    Colour text_colour = palette[1];
    bool rotate_colours = true;
    bool trend = true;
    bool intercept = true;
    bool axes = false; // the charts' scales; off unless the file's seventh line turns it on
    // Every series file in the exact form (SeriesNumberForm::exact) rather than with six
    // decimals; off unless the file's eighth line turns it on.
    bool full_precision = false;
};

// The record: at 0, 4 and 8 the palette index of the background, line and text colour (two
// digits, or one digit and a zero byte), at 12, 15 and 18 "S" or "N" for rotate colours, trend
// and intercept, and CR LF between them, none after the last byte.
inline constexpr std::size_t settings_record_size = 19;
using SettingsRecord = std::array<char, settings_record_size>;

// The three switches of the record, each a byte "S" (on) or "N" (off).
enum class SettingsSwitch { rotate_colours, trend, intercept };

// Whether `which` is on in `record`: anything but "N" counts as on.
bool record_switch(const SettingsRecord& record, SettingsSwitch which);

// Sets the byte of `which` in `record` to "S" or "N".
void set_record_switch(SettingsRecord& record, SettingsSwitch which, bool on);

// What the first start writes: palette 7, 0 and 1 and three switches on, with CR LF line ends.
inline constexpr std::string_view default_settings_text{"7\r\n0\r\n1\r\nS\r\nS\r\nS", 16};

// The record of `settings`. A colour outside the palette is written as the default index of its
// line (7, 0 or 1), so the file never names an index the palette does not have.
SettingsRecord make_settings_record(const Settings& settings);

// The bytes "Sal&va opzioni" writes: the record alone while the scales and the full precision
// are off, so the file is the 19 bytes of every earlier version; with the scales on, the record,
// CR LF and "S", a seventh line that readers of six lines never look at; with the full precision
// on, a seventh line "S" or "N" and an eighth "S", which readers of seven lines never look at.
std::string settings_file_bytes(const Settings& settings);

// The options in the contents of a settings file, either form. Lines end with LF (a CR before
// it is dropped); the last line needs no line end. Lines 1 to 3: the integer at the start of the
// line is a palette index; a line that is missing, has no integer or one outside 0..15 gives its
// default (7, 0, 1). Lines 4 to 6: the switch is off only when the line begins with "N"; a
// missing line leaves it on. Line 7: the scales are on only when it begins with "S"; line 8 the
// same for the full precision.
Settings parse_settings(std::string_view bytes);

// Reads `path` into `settings`. Answers false, with `settings` set to the defaults, when the
// file cannot be opened or read or is not a regular file. Only its first 64 KiB are read.
bool read_settings_file(const std::string& path, Settings& settings);

// Replaces `path` with settings_file_bytes of `settings`. Answers false when it cannot be
// written; the old file is then left as it was.
bool write_settings_file(const std::string& path, const Settings& settings);

// Replaces `path` with the 16-byte default text. Answers false when it cannot be written.
bool write_default_settings_file(const std::string& path);

} // namespace quilmor
