// Reading and writing the settings file. Reading never trusts the file: every value is checked
// before it chooses a palette entry.
#include "settings/settings_file.h"

#include "files/number_text.h"
#include "files/replace_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilmor {

namespace {

// The file holds 16 or 19 bytes; a larger one is damaged and only its start is looked at.
constexpr std::size_t settings_read_limit = 64 * 1024;

// Palette indices used in place of an unusable background, line or text colour, in the order of
// the file's first three lines, both when writing and when reading.
constexpr int default_indices[3] = {7, 0, 1};

// Fills exactly two bytes at `offset`, so the fields after it keep their places: index 7 gives '7'
// and a zero byte, index 12 gives '1' and '2'.
void put_index(SettingsRecord& record, std::size_t offset, Colour colour, int default_index)
{
    int index = palette_index_of(colour);
    if (index >= palette_size)
        index = default_index;
    if (index < 10) {
        record[offset] = static_cast<char>('0' + index);
        record[offset + 1] = '\0';
    } else {
        record[offset] = static_cast<char>('0' + index / 10);
        record[offset + 1] = static_cast<char>('0' + index % 10);
    }
}

Colour colour_from_line(std::string_view line, int default_index)
{
    // The range is checked before the index is used: "16" or "-1" gives the default, as does a
    // line with no integer.
    const auto index = parse_integer_prefix(line);
    if (!index || *index < 0 || *index >= palette_size)
        return palette[static_cast<std::size_t>(default_index)];
    return palette[static_cast<std::size_t>(*index)];
}

// Puts up to settings_read_limit bytes of a regular file in `bytes`. On false `bytes` may hold a
// part of the file, so callers must not use it.
bool read_start(const std::string& path, std::string& bytes)
{
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO with no writer; the S_ISREG
    // check then turns it down.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        bytes.resize(settings_read_limit);
        std::size_t size = 0;
        // A read may return fewer bytes than asked for, so reading goes on until the end of the
        // file, an error or a full buffer; an interrupted read is tried again.
        while (size < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            size += static_cast<std::size_t>(n);
        }
        bytes.resize(size);
    }
    ::close(fd);
    return ok;
}

// Where each switch's byte lies in the record, in the order of SettingsSwitch.
constexpr std::size_t switch_offsets[3] = {12, 15, 18};

std::size_t switch_offset(SettingsSwitch which)
{
    // The enumerator's value is the index, so SettingsSwitch and switch_offsets must change
    // together.
    return switch_offsets[static_cast<std::size_t>(which)];
}

} // namespace

bool record_switch(const SettingsRecord& record, SettingsSwitch which)
{
    return record[switch_offset(which)] != 'N';
}

void set_record_switch(SettingsRecord& record, SettingsSwitch which, bool on)
{
    record[switch_offset(which)] = on ? 'S' : 'N';
}

SettingsRecord make_settings_record(const Settings& settings)
{
    SettingsRecord record{};
    put_index(record, 0, settings.background_colour, default_indices[0]);
    put_index(record, 4, settings.line_colour, default_indices[1]);
    put_index(record, 8, settings.text_colour, default_indices[2]);
    // Each offset is the first byte after a field: colours end at 1, 5 and 9, the first two
    // switches at 12 and 15.
    for (std::size_t offset : {2, 6, 10, 13, 16}) {
        record[offset] = '\r';
        record[offset + 1] = '\n';
    }
    set_record_switch(record, SettingsSwitch::rotate_colours, settings.rotate_colours);
    set_record_switch(record, SettingsSwitch::trend, settings.trend);
    set_record_switch(record, SettingsSwitch::intercept, settings.intercept);
    return record;
}

std::string settings_file_bytes(const Settings& settings)
{
    const SettingsRecord record = make_settings_record(settings);
    // The length is passed because the record may hold zero bytes, at which a C string would end.
    std::string bytes(record.data(), record.size());
    // The seventh line is written even with the scales off when the eighth is needed, since
    // parse_settings tells lines apart by position alone. Full precision alone gives 19 + 3 + 3 =
    // 25 bytes.
    if (settings.axes || settings.full_precision)
        bytes += settings.axes ? "\r\nS" : "\r\nN";
    if (settings.full_precision)
        bytes += "\r\nS";
    return bytes;
}

Settings parse_settings(std::string_view bytes)
{
    constexpr int line_count = 8;
    std::string_view lines[line_count];
    bool present[line_count] = {};
    std::size_t start = 0;
    for (int k = 0; k < line_count && start < bytes.size(); ++k) {
        std::size_t lf = bytes.find('\n', start);
        std::size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
        std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        // `end > start` keeps the look back inside this line when it is empty. In "7\r\n0" the
        // first LF is at 2, `end` drops to 1 and the line is "7"; the next starts at 3.
        if (lf != std::string_view::npos && end > start && bytes[end - 1] == '\r')
            --end;
        lines[k] = bytes.substr(start, end - start);
        present[k] = true;
        start = next;
    }

    Settings settings;
    settings.background_colour = colour_from_line(lines[0], default_indices[0]);
    settings.line_colour = colour_from_line(lines[1], default_indices[1]);
    settings.text_colour = colour_from_line(lines[2], default_indices[2]);
    bool* switches[3] = {&settings.rotate_colours, &settings.trend, &settings.intercept};
    for (int k = 0; k < 3; ++k)
        *switches[k] = !(present[3 + k] && !lines[3 + k].empty() && lines[3 + k].front() == 'N');
    // Unlike the three switches above, these need an explicit "S", so a file of six lines leaves
    // both off.
    settings.axes = present[6] && !lines[6].empty() && lines[6].front() == 'S';
    settings.full_precision = present[7] && !lines[7].empty() && lines[7].front() == 'S';
    return settings;
}

bool read_settings_file(const std::string& path, Settings& settings)
{
    std::string bytes;
    if (!read_start(path, bytes)) {
        settings = Settings{};
        return false;
    }
    settings = parse_settings(bytes);
    return true;
}

bool write_settings_file(const std::string& path, const Settings& settings)
{
    return replace_file(path, settings_file_bytes(settings));
}

bool write_default_settings_file(const std::string& path)
{
    // Shorter than what write_settings_file gives for default settings, as its one-digit indices
    // have no zero byte, but parse_settings reads the same options from both.
    return replace_file(path, default_settings_text);
}

} // namespace quilmor
