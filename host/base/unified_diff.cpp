#include "base/unified_diff.h"

#include <algorithm>
#include <vector>

namespace tevhost {

namespace {

using Lines = std::vector<std::string_view>;

Lines lines_of(std::string_view text) {
  Lines lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// One line of the edit script: kept (' '), taken out ('-') or put in ('+'),
// with its place (from 0) in the old and the new text.
struct Edit {
  char op;
  size_t a, b;
};

// Beyond this many differing lines the middle of the texts is shown as
// taken out and put in as a whole rather than searched for the fewest
// changes (which takes time and room growing with the square of it).
constexpr long kMaxChanges = 2000;

// The edits from a[a0, a1) to b[b0, b1): the fewest, by Myers' greedy
// search, keeping each step's furthest points to walk the path back.
void middle_edits(const Lines& a, const Lines& b, long a0, long a1, long b0, long b1,
                  std::vector<Edit>* out) {
  const long n = a1 - a0, m = b1 - b0;
  std::vector<std::vector<long>> steps;  // steps[d][k + d]: furthest x on diagonal k
  long found = -1;
  for (long d = 0; d <= std::min(n + m, kMaxChanges) && found < 0; ++d) {
    std::vector<long> v(2 * d + 1);
    for (long k = -d; k <= d; k += 2) {
      const std::vector<long>* prev = d > 0 ? &steps[d - 1] : nullptr;
      auto at = [&](long kk) { return (*prev)[kk + d - 1]; };
      long x = d == 0 ? 0 : (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
      long y = x - k;
      while (x < n && y < m && a[a0 + x] == b[b0 + y]) ++x, ++y;
      v[k + d] = x;
      if (x >= n && y >= m) found = d;
    }
    steps.push_back(std::move(v));
  }
  std::vector<Edit> reversed;
  if (found < 0) {
    for (long y = m; y > 0; --y)
      reversed.push_back({'+', static_cast<size_t>(a1), static_cast<size_t>(b0 + y - 1)});
    for (long x = n; x > 0; --x)
      reversed.push_back({'-', static_cast<size_t>(a0 + x - 1), static_cast<size_t>(b0)});
  } else {
    long x = n, y = m;
    for (long d = found; d > 0; --d) {
      const std::vector<long>& prev = steps[d - 1];
      long k = x - y;
      auto at = [&](long kk) { return prev[kk + d - 1]; };
      long prev_k = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
      long prev_x = at(prev_k), prev_y = prev_x - prev_k;
      while (x > prev_x && y > prev_y) --x, --y, reversed.push_back({' ', size_t(a0 + x), size_t(b0 + y)});
      if (x == prev_x)
        --y, reversed.push_back({'+', size_t(a0 + x), size_t(b0 + y)});
      else
        --x, reversed.push_back({'-', size_t(a0 + x), size_t(b0 + y)});
    }
    while (x > 0 && y > 0) --x, --y, reversed.push_back({' ', size_t(a0 + x), size_t(b0 + y)});
  }
  out->insert(out->end(), reversed.rbegin(), reversed.rend());
}

std::vector<Edit> edit_script(const Lines& a, const Lines& b) {
  // What the texts share at their start and end is kept as it is.
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  std::vector<Edit> edits;
  for (size_t i = 0; i < head; ++i) edits.push_back({' ', i, i});
  middle_edits(a, b, static_cast<long>(head), static_cast<long>(a.size() - tail), static_cast<long>(head),
               static_cast<long>(b.size() - tail), &edits);
  for (size_t i = tail; i > 0; --i) edits.push_back({' ', a.size() - i, b.size() - i});
  return edits;
}

// "l,s": the first line (from 1) and the number of lines; an empty range
// names the line before it.
std::string range(size_t start, size_t count) {
  size_t first = count == 0 ? start : start + 1;
  return count == 1 ? std::to_string(first) : std::to_string(first) + "," + std::to_string(count);
}

}  // namespace

std::string unified_diff(std::string_view from, std::string_view to, std::string_view from_name,
                         std::string_view to_name) {
  if (from == to) return {};
  const Lines a = lines_of(from), b = lines_of(to);
  const std::vector<Edit> edits = edit_script(a, b);
  constexpr size_t kContext = 3;
  std::string out = "--- " + std::string(from_name) + "\n+++ " + std::string(to_name) + "\n";
  std::vector<size_t> changes;
  for (size_t i = 0; i < edits.size(); ++i)
    if (edits[i].op != ' ') changes.push_back(i);
  for (size_t c = 0; c < changes.size();) {
    // A hunk: changes less than two contexts apart, with the context around.
    size_t last = c;
    while (last + 1 < changes.size() && changes[last + 1] - changes[last] <= 2 * kContext + 1) ++last;
    size_t start = changes[c] >= kContext ? changes[c] - kContext : 0;
    size_t end = std::min(edits.size(), changes[last] + 1 + kContext);
    size_t a_count = 0, b_count = 0;
    std::string body;
    for (size_t j = start; j < end; ++j) {
      const Edit& e = edits[j];
      if (e.op != '+') ++a_count;
      if (e.op != '-') ++b_count;
      body += e.op;
      body += e.op == '+' ? b[e.b] : a[e.a];
      body += '\n';
    }
    out += "@@ -" + range(edits[start].a, a_count) + " +" + range(edits[start].b, b_count) + " @@\n" + body;
    c = last + 1;
  }
  return out;
}

}  // namespace tevhost
