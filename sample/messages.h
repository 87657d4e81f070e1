// The names the sample hands to the host: its message file, menu file and
// the message keys with the number of values each message receives.
#ifndef TEV_SAMPLE_MESSAGES_H
#define TEV_SAMPLE_MESSAGES_H

#include <array>
#include <string_view>

inline constexpr char kMessageFile[] = "ex4msg.txt";
inline constexpr char kMenuFile[] = "sample.mnu";

// Every value of a message is passed as the address of a double.
struct SampleMessage {
  std::string_view key;
  int values;
};

inline constexpr std::array<SampleMessage, 13> kSampleMessages = {{
    {"-MenuBar", 0},
    {"-sample", 0},
    {"-sample_Help", 0},
    {"HoleHLT", 0},
    {"SelArc", 0},
    {"MyInvalid", 0},
    {"Dia", 1},
    {"DoubleVal", 1},
    {"DoubleVector", 3},
    {"ArcCenter", 3},
    {"SelHole", 0},
    {"Invalid", 0},
    {"SelSurf", 0},
}};

// The buttons of the "sample" menu, in the order their actions are set.
inline constexpr std::array<std::string_view, 6> kSampleButtons = {"-ex1", "-ex2", "-ex3",
                                                                   "-ex4", "-ex5", "QUIT"};

#endif
