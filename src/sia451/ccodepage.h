#pragma once
// Conversion between the code page of SIA 451 files (IBM code page 850) and
// the UTF-8 the program holds in memory. Every conversion goes through these
// functions.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaro {

// Converts bytes in code page 850 to UTF-8. Every byte has a character in
// code page 850, so this never fails; bytes below 0x80 stay as they are.
std::string Cp850ToUtf8(std::string_view strBytes);
// The same into strOut, replacing what it held; its buffer is reused, so a
// caller converting field after field allocates only when a field is longer
// than any before. strBytes must not lie in strOut.
void Cp850ToUtf8(std::string_view strBytes, std::string& strOut);

// The same into the bytes at pOut, which must have room for
// kMaxUtf8PerCp850Byte bytes per byte of strBytes; returns how many it wrote.
// For callers that keep many short fields in one block of their own.
std::size_t Cp850ToUtf8(std::string_view strBytes, char* pOut);
// The longest UTF-8 sequence a byte of code page 850 becomes.
constexpr std::size_t kMaxUtf8PerCp850Byte = 3;

// Converts UTF-8 to code page 850. Characters the code page lacks, and bytes
// that are not valid UTF-8, become "?".
std::string Utf8ToCp850(std::string_view strText);

} // namespace tessaro
