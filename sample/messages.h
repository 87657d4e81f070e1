// The names the sample hands to the host: its message file (and its wide
// form), menu file and the message keys with the number of values each
// message receives.
#ifndef TEV_SAMPLE_MESSAGES_H
#define TEV_SAMPLE_MESSAGES_H

#include <array>
#include <string_view>

#include "tev/tev_text.h"

inline constexpr char kMessageFile[] = "ex4msg.txt";
inline constexpr char kMenuFile[] = "sample.mnu";

// The message file name as the host takes it: a wide string.
struct MessageFileName {
  std::array<TevWchar, sizeof kMessageFile> text{};  // a unit per byte and the terminator
  MessageFileName() { narrow_to_wide_copy(text.data(), kMessageFile); }
  const TevWchar* get() const { return text.data(); }
};

// The values a message receives, one letter each: 'f' the address of a
// double, 's' a narrow text.
struct SampleMessage {
  std::string_view key;
  std::string_view values;
};

inline constexpr std::array<SampleMessage, 16> kSampleMessages = {{
    {"-MenuBar", ""},
    {"-sample", ""},
    {"-sample_Help", ""},
    {"HoleHLT", ""},
    {"SelArc", ""},
    {"MyInvalid", ""},
    {"Dia", "f"},
    {"DoubleVal", "f"},
    {"DoubleVector", "fff"},
    {"ArcCenter", "fff"},
    {"SelHole", ""},
    {"Invalid", ""},
    {"SelSurf", ""},
    // A command stopped: out of memory, a file it cannot write (its name),
    // anything else.
    {"NoMemory", ""},
    {"CantWrite", "s"},
    {"Failed", ""},
}};

// The buttons of the "sample" menu, in the order their actions are set.
inline constexpr std::array<std::string_view, 6> kSampleButtons = {"-ex1", "-ex2", "-ex3",
                                                                   "-ex4", "-ex5", "QUIT"};

#endif
