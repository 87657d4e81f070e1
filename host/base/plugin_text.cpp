// UTF-16 and UTF-8, and bounded reads of the plug-in's texts.
#include "base/plugin_text.h"

namespace tevhost {

namespace {

// Encodes in 1 to 4 bytes by size; U+00E9 gives 0xC3 (0xC0 | 0xE9 >> 6) then 0xA9 (0x80 | 0x29).
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Stops at a zero unit or at `limit`; a high surrogate pairs only when its low half also lies
// within `limit`: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
std::string decode_wide(const TevWchar* text, size_t limit, bool* terminated) {
  std::string out;
  size_t i = 0;
  for (; i < limit && text[i] != 0; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < limit && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  // `i` reaches `limit` only when no zero unit came first.
  if (terminated) *terminated = i < limit;
  return out;
}

}  // namespace

std::string utf8_from_wide(const TevWchar* text, bool* ok) {
  if (text == nullptr) {
    if (ok) *ok = false;
    return {};
  }
  return decode_wide(text, kMaxText, ok);
}

std::string utf8_from_wide_n(const TevWchar* text, size_t units) {
  if (text == nullptr) return {};
  // Still stops early at a zero unit within `units`.
  return decode_wide(text, units, nullptr);
}

std::u16string wide_from_utf8(std::string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    char32_t c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      // A sequence cut off by the end of the text uses only its lead byte, as U+FFFD.
      if (i + len > text.size()) {
        len = 1;
      } else {
        // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
        c = b & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
          unsigned char t = static_cast<unsigned char>(text[i + k]);
          if ((t & 0xC0) != 0x80) {
            c = 0xFFFD;
            // The lead byte and its good continuation bytes become one U+FFFD; the bad byte starts
            // the next character.
            len = k;
            break;
          }
          c = (c << 6) | (t & 0x3F);
        }
      }
    }
    i += len;
    // Values above 0xFFFF become a surrogate pair; a four-byte form past 0x10FFFF becomes U+FFFD.
    if (c >= 0x10000 && c < 0x110000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c < 0x110000 ? c : 0xFFFD);
    }
  }
  return out;
}

std::string narrow_text(const char* text, bool* ok) {
  if (text == nullptr) {
    if (ok) *ok = false;
    return {};
  }
  size_t n = 0;
  while (n < kMaxText && text[n] != '\0') ++n;
  // Without a terminator within kMaxText, ok is false and the text is cut to kMaxText bytes.
  if (ok) *ok = n < kMaxText;
  return std::string(text, n);
}

// Checks in order, so a null text is reported as null even when the other flags are set; nullptr
// means no problem.
const char* text_problem(const void* text, bool terminated, bool empty) {
  if (text == nullptr) return "null";
  if (!terminated) return "not terminated";
  if (empty) return "empty";
  return nullptr;
}

}  // namespace tevhost
