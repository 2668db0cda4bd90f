#pragma once
// Characters that change how a text reads without being seen: controls
// (C0, DEL and C1), the bidirectional controls (U+061C, U+200E-U+200F,
// U+202A-U+202E, U+2066-U+2069) and the zero-width ones (U+200B-U+200D,
// U+2060, U+FEFF). "invoice<U+202E>gpj.exe" reads as "invoiceexe.jpg".
#include <string>
#include <string_view>

namespace quilvern {

bool IsHiddenCharacter(char32_t c);

// Whether the UTF-8 text holds one. A byte that starts no valid UTF-8
// sequence (a Windows-1252 letter, say) is none, even one from 0x80 to 0x9F.
bool HoldsHiddenCharacters(std::string_view text);

// The text with each hidden character's UTF-8 bytes as %XX escapes, as an
// address shows them; everything else as it is.
std::string HiddenCharactersEscaped(std::string_view text);

}  // namespace quilvern
