/*
 * Reads a person's lines from a file descriptor through its own buffer and turns each into a Step.
 * Before the first prompt of each step, next shows what can be done for the ask, then prompts
 * until a line gives a step; "help", bad lines and lines that give no step prompt again without
 * returning. interpret passes whole steps to parse_step and turns a lone name or number into a
 * menubar, choose or pick step. next_byte polls the interrupt flag between short waits, so Ctrl-C
 * or the end of input ends the source.
 */
#include "user/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/input_wait.h"
#include "base/text_util.h"
#include "user/listing.h"

namespace tevhost {

namespace {

constexpr const char* kHelp[] = {
    "steps:",
    "  menubar BUTTON | menubar MENU BUTTON   choose a push button of the menu bar",
    "  choose BUTTON                          choose a button of the open menu",
    "  invoke MENU BUTTON                     run a button's action, even an inactive one",
    "  pick NAME | cancel                     answer a pick",
    "  stub NAME STATUS [argN int|double V..] answer a host function in place of the host",
    "  show | quit | help",
    "  a name or number alone chooses that button (or picks that item)",
};

// The number 1..count, or 0.
size_t number(const std::string& word, size_t count) {
  // Up to six digits, so atoi cannot overflow; "0" or a number above count gives 0, and the word
  // is then taken as a name: with count 3, "2" gives 2 and "4" gives 0.
  if (word.empty() || word.size() > 6 || word.find_first_not_of("0123456789") != std::string::npos) return 0;
  size_t n = static_cast<size_t>(std::atoi(word.c_str()));
  return n <= count ? n : 0;
}

}  // namespace

void TerminalSource::show(const Ask& ask) {
  std::vector<std::string> lines;
  switch (ask.kind) {
    case Ask::kTop:
      lines = menubar_lines(menus_);
      break;
    case Ask::kMenu:
      if (Menu* menu = menus_.find_menu(ask.menu)) lines = menu_lines(*menu);
      break;
    case Ask::kPick:
      lines = candidate_lines(ask.filter, *ask.candidates);
      break;
  }
  for (const std::string& line : lines) out_.line(line);
}

bool TerminalSource::interpret(const std::string& line, const Ask& ask, Step* step, std::string* error) {
  std::string text = trim(line);
  size_t blank = text.find_first_of(" \t");
  std::string first = text.substr(0, blank);
  // Only a single word that is no comment and no step word takes a shortcut: "Save" does, while
  // "quit" or "choose Save" go to parse_step.
  bool alone = blank == std::string::npos && !text.empty() && text[0] != '#';
  if (!alone || is_step_word(first)) return parse_step(text, step, error);

  *step = Step{};
  switch (ask.kind) {
    case Ask::kTop: {
      std::vector<std::string> names;
      for (const MenubarMenu& m : menus_.menubar())
        for (const MenubarButton& b : m.buttons) names.push_back(b.name);
      size_t n = number(text, names.size());
      step->kind = StepKind::kMenubar;
      // Numbers count the menu-bar buttons of all menus in order, as one list.
      step->button = n ? names[n - 1] : text;
      return true;
    }
    case Ask::kMenu: {
      Menu* menu = menus_.find_menu(ask.menu);
      // With no such menu, n stays 0 and the text is used as the button name.
      size_t n = menu ? number(text, menu->buttons.size()) : 0;
      step->kind = StepKind::kChoose;
      step->button = n ? menu->buttons[n - 1].name : text;
      return true;
    }
    case Ask::kPick: {
      size_t n = number(text, ask.candidates->size());
      step->kind = StepKind::kPick;
      step->item = n ? (*ask.candidates)[n - 1].name : text;
      return true;
    }
  }
  return parse_step(text, step, error);
}

int TerminalSource::next_byte() {
  while (at_ == end_) {
    // Waits in short steps, so that Ctrl-C is seen even when it came just
    // before the wait began.
    if (interrupt_ != nullptr && *interrupt_ != 0) return EOF;
    // A result of 0 loops to check the flag again; a negative one ends input.
    const int n = wait_for_input(in_, 100);
    if (n == 0) continue;
    if (n < 0) return EOF;
    ssize_t got = read(in_, buffer_, sizeof buffer_);
    // A read cut short by a signal is retried; 0 bytes or any other failure is the end of input.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return EOF;
    at_ = 0;
    end_ = static_cast<size_t>(got);
  }
  // The cast keeps bytes above 0x7F from being taken as EOF.
  return static_cast<unsigned char>(buffer_[at_++]);
}

bool TerminalSource::next(const Ask& ask, Step* step) {
  show(ask);
  for (;;) {
    // Pending output goes out before the prompt so that the prompt follows it.
    out_.flush();
    std::fputs("> ", stdout);
    std::fflush(stdout);
    std::string line;
    int c;
    // Room for the longest line, its CR and one byte more: longer lines
    // are refused by the step reader.
    while ((c = next_byte()) != EOF && c != '\n')
      if (line.size() <= kMaxScriptLine + 1) line += static_cast<char>(c);
    // The end of input, or Ctrl-C: the person is done.
    const bool interrupted = interrupt_ != nullptr && *interrupt_ != 0;
    // An unfinished last line with no interrupt is still taken as a step; the next call then gets
    // EOF on an empty line and returns false.
    if (c == EOF && (line.empty() || interrupted)) {
      out_.line("");
      return false;
    }
    // Counts every line read, help and refused lines too, so step->line matches the line's place
    // in the input.
    ++line_;
    if (trim(line) == "help" || trim(line) == "?") {
      for (const char* h : kHelp) out_.line(h);
      continue;
    }
    std::string error;
    if (!interpret(line, ask, step, &error)) {
      out_.line("session: " + error);
      continue;
    }
    // A line that gives no step asks again.
    if (step->kind == StepKind::kNone) continue;
    step->line = line_;
    return true;
  }
}

}  // namespace tevhost
