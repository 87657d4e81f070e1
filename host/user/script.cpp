// Session scripts: the forms of their steps, reading a line into a step
// and a step back into its line, and reading a whole script.
#include "user/script.h"

#include <array>

#include "base/text_file.h"
#include "base/text_util.h"

namespace tevhost {

namespace {

// One row per step word: how many words may follow it, and the usage shown when the count is
// wrong.
struct StepForm {
  std::string_view word;
  StepKind kind;
  int min_words;  // after the step's own word
  int max_words;
  std::string_view usage;
};

// This order is both the matching order and the order of the words in expected_steps.
// StepKind::kNone has no row, so Step::text gives an empty string for it. Stub's upper bound of
// kMaxScriptLine is never reached, since a line cannot hold more words than bytes.
constexpr std::array<StepForm, 8> kForms = {{
    {"menubar", StepKind::kMenubar, 1, 2, "menubar BUTTON or menubar MENU BUTTON"},
    {"choose", StepKind::kChoose, 1, 1, "choose BUTTON"},
    {"invoke", StepKind::kInvoke, 2, 2, "invoke MENU BUTTON"},
    {"pick", StepKind::kPick, 1, 1, "pick NAME"},
    {"cancel", StepKind::kCancel, 0, 0, "cancel"},
    {"show", StepKind::kShow, 0, 0, "show"},
    {"quit", StepKind::kQuit, 0, 0, "quit"},
    {"stub", StepKind::kStub, 2, static_cast<int>(kMaxScriptLine),
     "stub NAME STATUS [argN int|double VALUE...]..."},
}};

// "expected menubar, choose, ... or stub": every step word, from the forms.
std::string expected_steps() {
  std::string text = "expected ";
  // There is no separator before the first word, " or " before the last and ", " elsewhere; three
  // forms would read "a, b or c".
  for (size_t i = 0; i < kForms.size(); ++i)
    text += (i == 0 ? "" : i + 1 == kForms.size() ? " or " : ", ") + std::string(kForms[i].word);
  return text;
}

}  // namespace

bool is_step_word(std::string_view word) {
  for (const StepForm& form : kForms)
    if (form.word == word) return true;
  return false;
}

// Finds the row of this kind to get its word; the switch then adds the step's own words in the
// order parse_step reads them.
std::string Step::text() const {
  for (const StepForm& form : kForms) {
    if (form.kind != kind) continue;
    std::string out(form.word);
    switch (kind) {
      case StepKind::kMenubar:
        // An empty menu is left out, so "menubar B" reads back as itself rather than with an empty
        // word.
        if (!menu.empty()) out += " " + menu;
        out += " " + button;
        break;
      case StepKind::kChoose:
        out += " " + button;
        break;
      case StepKind::kInvoke:
        out += " " + menu + " " + button;
        break;
      case StepKind::kPick:
        out += " " + item;
        break;
      case StepKind::kStub:
        out += " " + stub_words(stub);
        break;
      default:
        break;
    }
    return out;
  }
  return {};
}

bool parse_step(std::string_view line, Step* step, std::string* error) {
  *step = Step{};
  // The limit counts the line, not its end (LF or CR LF).
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kMaxScriptLine) {
    *error = "the line is longer than " + std::to_string(kMaxScriptLine) + " bytes";
    return false;
  }
  // A tab passes as a word separator. Other control bytes and DEL end the parse, while bytes at
  // 0x80 and above pass.
  for (char c : line) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7F) {
      *error = "a control character in the line; " + expected_steps();
      return false;
    }
  }
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    size_t b = line.find_first_not_of(" \t", at);
    if (b == std::string_view::npos) break;
    // Only a word that starts with "#" opens a comment; "a#b" stays one word.
    if (line[b] == '#') break;
    size_t e = line.find_first_of(" \t", b);
    if (e == std::string_view::npos) e = line.size();
    words.push_back(line.substr(b, e - b));
    at = e;
  }
  // A blank or comment-only line succeeds with step left as StepKind::kNone.
  if (words.empty()) return true;
  for (const StepForm& form : kForms) {
    if (words[0] != form.word) continue;
    // n counts the words after the step word.
    int n = static_cast<int>(words.size()) - 1;
    if (n < form.min_words || n > form.max_words) {
      *error = std::string(n < form.min_words ? "too few" : "too many") + " words for " +
               std::string(form.word) + "; expected " + std::string(form.usage);
      return false;
    }
    step->kind = form.kind;
    switch (form.kind) {
      case StepKind::kMenubar:
        // The last word is always the button. For "menubar M B", n is 2, so the button is words[2]
        // and the menu is words[1]; for "menubar B", the button is words[1].
        step->button = words[n];
        if (n == 2) step->menu = words[1];
        break;
      case StepKind::kChoose:
        step->button = words[1];
        break;
      case StepKind::kInvoke:
        step->menu = words[1];
        step->button = words[2];
        break;
      case StepKind::kPick:
        step->item = words[1];
        break;
      case StepKind::kStub:
        // The stub parser's own result and error message decide this step.
        return parse_stub_words({words.begin() + 1, words.end()}, &step->stub, error);
      default:
        break;
    }
    return true;
  }
  *error = "unknown step " + tevhost::quoted(words[0]) + "; " + expected_steps();
  return false;
}

bool parse_script(std::string_view text, std::vector<Step>* steps, std::string* error) {
  // On failure, steps still holds the steps of the lines before the bad one.
  steps->clear();
  return for_each_line(text, [&](int line_number, std::string_view line) {
    Step step;
    std::string what;
    if (!parse_step(line, &step, &what)) {
      *error = "script:" + std::to_string(line_number) + ": " + what;
      return false;
    }
    // Blank and comment lines produce no step, so the steps keep their source line numbers without
    // gaps in the vector.
    if (step.kind == StepKind::kNone) return true;
    step.line = line_number;
    steps->push_back(std::move(step));
    return true;
  });
}

}  // namespace tevhost
