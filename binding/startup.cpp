// The start-up handshake: the host's version against the plug-in's, the
// entry table, the text and menus directories, the plug-in's version for
// the host, and the hand-over to the application.
#include <array>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "binding/binding_internal.h"
#include "platform/platform.h"
#include "tev/tev_entries.h"
#include "tev/tev_text.h"

namespace tevbind {

namespace {

// Internal version numbers and the names the application sees for them.
// Row 0 is never matched by name.
struct VersionName {
  const char* internal;
  const char* external;
};
constexpr std::array<VersionName, 22> version_names = {{
    {"Illegal Internal Version", "Illegal External Version"},
    {"1", "1"},
    {"2", "2"},
    {"3", "3"},
    {"4", "4"},
    {"5", "5"},
    {"6", "6"},
    {"7", "7"},
    {"8", "8"},
    {"9", "9"},
    {"10", "10"},
    {"11", "11"},
    {"12", "12"},
    {"13", "13"},
    {"14", "14"},
    {"15", "15"},
    {"16", "16"},
    {"17", "17"},
    {"18", "18"},
    {"19", "19"},
    {"20", "20"},
    {"21", "Mk21b"},
}};

constexpr int version_major_unit = 10000000;  // version = major * unit + build
constexpr int plugin_version_base = 210000000;
constexpr char invalid_date_code[] = "INVALID";
constexpr char separator = '\\';

// The release's date code: year, week and build digit. Normalised in place
// on first use.
char date_code[8] = "1999430";
int plugin_version = -1;  // -1: not yet computed

// Whether this start-up has named a directory that did not fit.
bool overlong_directory_named = false;

// Formats a directory text into buf (text_dir or menus_dir). A text that
// does not fit leaves buf empty: no partial path is ever passed to the host.
// False then, and the first such text of a start-up is named in one line on
// standard output (the others follow from the same base directory).
bool format_directory(char* buf, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = tev_vsprintf(nullptr, format, args);  // the formatter's own buffer
  va_end(args);
  const std::size_t n = text != nullptr ? std::strlen(text) : size;
  if (n >= size) {
    buf[0] = '\0';
    if (!overlong_directory_named && text != nullptr)
      std::printf("user_initialize_plus:  %s directory longer than %u bytes: %s\n",
                  buf == menus_dir ? "menus" : "text", static_cast<unsigned>(size - 1), text);
    overlong_directory_named = true;
    return false;
  }
  std::memcpy(buf, text, n + 1);
  return true;
}

// Writes the version message ("Mk21b|1999430") into the host's wide buffer.
void write_version_message(TevWchar* buffer, int version) {
  const int major = version / version_major_unit;
  const int build = version % version_major_unit;
  const char* name = major >= 0 && major < static_cast<int>(version_names.size())
                         ? version_names[static_cast<std::size_t>(major)].external
                         : version_names[0].external;
  tev_swprintf(buffer, "%s|%d", name, build);
}

// The directory test: a trailing backslash is cut off the path itself,
// then the path must name an existing directory.
bool directory_test(char* path) {
  const std::size_t n = std::strlen(path);
  if (n > 0 && path[n - 1] == separator) path[n - 1] = '\0';
  return path[0] != '\0' && plat_is_directory(path) != 0;
}

}  // namespace

int leading_number(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

const char* normalise_date_code(char* code, std::size_t size) {
  if (code == nullptr || size == 0) return invalid_date_code;
  const std::size_t n = strnlen(code, size);
  if (n == size) return invalid_date_code;  // not terminated inside its area
  int v = leading_number(code);
  if (v <= 0) return invalid_date_code;
  bool valid = false;
  switch (n) {
    case 4:  // year (two digits) and week
      valid = v % 100 >= 1 && v % 100 <= 52;
      v = v * 10 + (v > 8500 ? 1900000 : 2000000);
      break;
    case 5:  // year (two digits), week and build digit
      valid = v % 1000 >= 10 && v % 1000 <= 529;
      v += v > 85000 ? 1900000 : 2000000;
      break;
    case 6:  // year (four digits) and week
      valid = v % 100 >= 1 && v % 100 <= 52 && v / 100 >= 1985 && v / 100 <= 2084;
      v *= 10;
      break;
    case 7:  // year (four digits), week and build digit
      valid = v % 1000 >= 10 && v % 1000 <= 529 && v / 1000 >= 1985 && v / 1000 <= 2084;
      break;
    default:
      break;
  }
  if (!valid) return invalid_date_code;
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  const std::size_t length = static_cast<std::size_t>(end - digits);
  if (ec != std::errc() || length >= size) return invalid_date_code;
  std::memcpy(code, digits, length);
  code[length] = '\0';
  return code;
}

int host_version(const char* version_name, const char* build_code) {
  int major = leading_number(version_name);
  if (version_name != nullptr &&
      (std::strstr(version_name, "G-03") != nullptr || std::strstr(version_name, "17.") != nullptr))
    major = 17;
  const long long version = static_cast<long long>(major) * version_major_unit + leading_number(build_code);
  if (version > INT_MAX) return INT_MAX;
  if (version < INT_MIN) return INT_MIN;
  return static_cast<int>(version);
}

const char* translate_version_name(const char* version_name) {
  if (version_name == nullptr) return version_name;
  for (std::size_t i = version_names.size() - 1; i >= 1; --i)
    if (std::strcmp(version_names[i].internal, version_name) == 0) return version_names[i].external;
  return version_name;
}

void build_directories(const char* base_directory, int language_id) {
  const char* base = base_directory != nullptr ? base_directory : "";
  overlong_directory_named = false;
  const char* name = lang_name_from_id(language_id);
  bool found = false;
  if (name != nullptr && name[0] != '\0')
    found = format_directory(text_dir, sizeof text_dir, "%s%ctext%c%s", base, separator, separator, name) &&
            directory_test(text_dir);
  if (!found) {
    name = lang_name_from_id(TEV_LANGUAGE_CUSTOM_MULTIBYTE);
    found = format_directory(text_dir, sizeof text_dir, "%s%ctext%c%s", base, separator, separator, name) &&
            directory_test(text_dir);
    if (!found) name = nullptr;
  }
  if (name != nullptr) {
    format_directory(menus_dir, sizeof menus_dir, "%s%ctext%c%s%cmenus", base, separator, separator, name,
                     separator);
  } else {
    format_directory(menus_dir, sizeof menus_dir, "%s%ctext%cmenus", base, separator, separator);
    format_directory(text_dir, sizeof text_dir, "%s%ctext", base, separator);
  }
}

}  // namespace tevbind

extern "C" int tev_plugin_version(void) {
  using namespace tevbind;
  if (plugin_version == -1)
    plugin_version = leading_number(normalise_date_code(date_code, sizeof date_code)) + plugin_version_base;
  return plugin_version;
}

extern "C" int user_initialize_plus(TevWord host_arg1, TevWord host_arg2, const char* version_name,
                                    const char* build_code, TevWord /*unused5*/, TevWchar* message_buffer,
                                    const char* base_directory, TevWord /*unused8*/, const char* /*unused9*/,
                                    TevWord host_context, TevWord /*unused11*/, const HostEntry* entry_table,
                                    int entry_count, int language_id) {
  tevbind::host_context = host_context;
  const int host = tevbind::host_version(version_name, build_code);
  const int plugin = tev_plugin_version();
  int status = 0;
  if (plugin > host) {
    if (message_buffer != nullptr) tevbind::write_version_message(message_buffer, plugin);
    status = -96;
  }
  if (status == 0) {
    tevbind::entry_table = entry_table;
    tevbind::entry_count = entry_count;
    tevbind::build_directories(base_directory, language_id);
    // 0 is a refusal; anything else, the -1 of a missing entry included,
    // lets the start-up go on.
    if (tevdev_pass_version_info(plugin) == 0) status = -1;
  }
  if (status != 0) return status;
  return app_initialize(host_arg1, host_arg2, tevbind::translate_version_name(version_name), build_code,
                        message_buffer);
}

extern "C" int user_terminate_plus(void) { return app_terminate(); }
