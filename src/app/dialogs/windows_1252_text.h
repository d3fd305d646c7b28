// Conversion between the single-byte Windows-1252 text of files and reports and Qt's Unicode.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quilmor {

// Every byte becomes one character: 0x80-0x9F by the Windows-1252 table (the five bytes it leaves
// undefined become the control characters U+0081, U+008D, U+008F, U+0090, U+009D), the rest as
// Latin-1. So every byte string survives a decode followed by an encode unchanged.
QString decode_windows_1252(QByteArrayView bytes);

// A file name's bytes as they are shown: as UTF-8 when they are valid UTF-8, else byte by byte
// as Windows-1252 (a name written on a system of that code page, such as "CAFF\xC8.DAT", shows
// as "CAFFÈ.DAT"). The name itself travels as its bytes; this text is only for the eye.
QString decode_file_name(QByteArrayView bytes);

// The inverse of decode_windows_1252; a character that Windows-1252 cannot hold becomes '?'
// (one '?' for a character outside the basic plane, not two).
QByteArray encode_windows_1252(const QString& text);

} // namespace quilmor
