/*
 * Converts between the plug-in's UTF-16 texts and the host's UTF-8, reading what a plug-in pointer
 * points at only up to kMaxText units or bytes, and adds small path, quoting, number and file
 * helpers. Wide input goes through decode_wide, which pairs surrogates and reports whether a zero
 * ended the text; the public wrappers add the null check and the bound. The path helpers first
 * pass through posix_path, so either separator works.
 */
#include "base/text_util.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tevhost {

namespace {

// Encodes one code point as 1 to 4 bytes; decode_wide passes it only values up to U+10FFFF without
// lone surrogates.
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

std::string decode_wide(const TevWchar* text, size_t limit, bool* terminated) {
  std::string out;
  size_t i = 0;
  for (; i < limit && text[i] != 0; ++i) {
    char32_t c = text[i];
    // A high surrogate joins a following low one only if both lie within the limit: D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. Any other surrogate, including a high one in
    // the last allowed unit, becomes U+FFFD.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < limit && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  // i stops short of limit only when a zero ended the loop, so a text filling all limit units
  // counts as not terminated.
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
      // A sequence cut off by the end of the text yields one U+FFFD for the lead byte alone, and
      // decoding resumes at the next byte.
      if (i + len > text.size()) {
        len = 1;
      } else {
        // The lead byte keeps 7 - len payload bits (masks 0x1F, 0x0F, 0x07); for C3 A9 that is
        // 0x03, then (0x03 << 6) | 0x29 = U+00E9.
        c = b & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
          unsigned char t = static_cast<unsigned char>(text[i + k]);
          if ((t & 0xC0) != 0x80) {
            c = 0xFFFD;
            // Decoding resumes at the byte that broke the sequence, so it is read again as a
            // possible lead byte.
            len = k;
            break;
          }
          c = (c << 6) | (t & 0x3F);
        }
      }
    }
    i += len;
    // Code points above U+FFFF become a surrogate pair; values at or above 0x110000, which lead
    // bytes F4 to F7 can produce, become U+FFFD.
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
  // Exactly kMaxText bytes without a zero report false and still return those bytes.
  if (ok) *ok = n < kMaxText;
  return std::string(text, n);
}

std::string posix_path(std::string_view dir) {
  std::string out(dir);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string out = posix_path(dir);
  // An empty dir gives the name alone; a dir ending in "/" gets no second one: "base\text" and
  // "a.txt" give "base/text/a.txt".
  if (out.empty()) return std::string(name);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string posix_dir(std::string_view dir) {
  std::string out = posix_path(dir);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool directory_missing(std::string_view dir) {
  std::error_code ec;
  // The error_code overload keeps a failing check from throwing; any error counts as missing.
  return !std::filesystem::is_directory(posix_dir(dir), ec);
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string num(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // %.6f would print such values as 0.000000 or -0.000000, so they are zeroed first.
  if (std::fabs(value) < 5e-7) value = 0;  // no "-0"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", value);
  std::string s = buf;
  // Only zeros after the point are cut: "10.000000" gives "10", "2.500000" gives "2.5".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n'))
    --e;
  return std::string(text.substr(b, e - b));
}

const char* text_problem(const void* text, bool terminated, bool empty) {
  if (text == nullptr) return "null";
  if (!terminated) return "not terminated";
  if (empty) return "empty";
  return nullptr;
}

bool read_text_file(const std::string& path, std::string* text, std::string* why) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    *why = path + ": no such file";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *why = path + ": not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  if (in) content << in.rdbuf();
  if (!in || in.bad()) {
    *why = path + ": cannot be read";
    return false;
  }
  *text = content.str();
  return true;
}

bool write_text_file(const std::string& path, std::string_view text, std::string* why) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    *why = "the file cannot be opened";
    return false;
  }
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) {
    *why = "writing failed";
    return false;
  }
  return true;
}

}  // namespace tevhost
