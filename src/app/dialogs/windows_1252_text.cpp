// Windows-1252 conversion by table: Qt 6.4 offers no decoder for it on every platform.
#include "dialogs/windows_1252_text.h"

#include <QStringDecoder>

#include <array>

namespace quilmor {

namespace {

// Characters of the bytes 0x80-0x9F; the undefined bytes keep their own code.
constexpr std::array<char16_t, 32> high_controls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Searches the table backwards from character to byte: U+0153 stands at index 28, which gives 0x80
// + 28 = 0x9C.
char encode_char(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < high_controls.size(); ++i) {
        if (high_controls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QString decode_windows_1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Plain `char` may be signed; without the cast bytes from 0x80 up could be negative and
        // miss the table range.
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(high_controls[b - 0x80]) : QChar(b);
    }
    return text;
}

QString decode_file_name(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Valid only after the assignment above, since `decode` converts when its result becomes a
    // QString.
    if (!utf8.hasError())
        return text;
    return decode_windows_1252(bytes);
}

QByteArray encode_windows_1252(const QString& text)
{
    // One byte per UTF-16 unit is the upper bound; surrogate pairs need fewer.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    qsizetype n = 0;
    const QChar* in = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = in[i];
        // Skips the low half while `c` still holds the high one, so "a", an emoji and "b" (four
        // units) give the three bytes "a?b".
        if (c.isHighSurrogate() && i + 1 < text.size() && in[i + 1].isLowSurrogate())
            ++i;
        out[n++] = c.isSurrogate() ? '?' : encode_char(c.unicode());
    }
    bytes.truncate(n);
    return bytes;
}

} // namespace quilmor
