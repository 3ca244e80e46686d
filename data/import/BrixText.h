#pragma once
// Texts of the older database files: code page 852, optionally scrambled byte
// by byte.

#include <QString>
#include <array>

namespace orbela::data {

// For every byte 0x80..0xFF of code page 852 (indexed by byte - 0x80) the byte
// of code page 1250 that holds the same character. The box drawing, shading
// and block characters, which code page 1250 lacks, become 0xA4; three entries
// keep the older programs' own choice: 0xAA (not sign) gives 0xA0, 0xFA (dot
// above) gives 0xB7 and 0xFF (no-break space) gives a plain blank 0x20.
using TDosToWinTable = std::array<unsigned char, 128>;
const TDosToWinTable& DosToWinTable();

// The key of the scrambling of Coded texts.
//
// The older programs stored some texts (passwords, some memos) scrambled with
// a routine of their own that is not known here. The reader unscrambles each
// stored byte through UnscrambleBrixByte alone; the delivered routine is this
// program's own (an exclusive or with BrixScrambleKey). Reading files of a real
// older installation needs their true routine in its place: a change of this
// one function, which the tests and their file writer also go through.
inline constexpr unsigned char BrixScrambleKey = 0xA5;
inline unsigned char UnscrambleBrixByte(unsigned char Stored)
{
    return static_cast<unsigned char>(Stored ^ BrixScrambleKey);
}

// Bytes of code page 852 (already unscrambled) as Unicode text: each byte of
// 0x80 or more through DosToWinTable, then code page 1250.
QString BrixTextToUnicode(const unsigned char* Bytes, qsizetype Length);

} // namespace orbela::data
