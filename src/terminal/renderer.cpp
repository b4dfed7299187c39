#include "terminal/renderer.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/text.hpp"
#include "terminal/terminfo.hpp"

namespace qp {
namespace {

constexpr std::string_view Notice = "QP needs an 80x25 terminal";
constexpr std::uint32_t AllRows = (1u << Screen::Rows) - 1;  // as Screen::DirtyRows gives them

constexpr int ControlCost = 2;  // of a byte of a control sequence; a rewritten cell's byte: 1

// No control sequence costs less than one of its bytes, so that beside a way as cheap none
// needs to be filled in.
bool NoSequenceIsCheaper(int cost) {
  return cost <= ControlCost;
}

// The first of `shown` rows or columns out of `all` that keeps `position` in sight, as near
// to `first` as it can be.
int Following(int first, int position, int shown, int all) {
  if (shown <= 0) return 1;
  return std::clamp(std::clamp(first, position - shown + 1, position), 1, all - shown + 1);
}

}  // namespace

View ViewOf(int height, int width, int cursorRow, int cursorColumn, const View& former) {
  View view;
  view.height = height;
  view.width = width;
  const bool fits = height >= Screen::Rows && width >= Screen::Columns;
  // A small terminal's last row says why the rest is missing.
  view.notice = !fits && height > 0 && width > 0;
  view.rows = std::max(0, std::min(height, Screen::Rows) - (fits ? 0 : 1));
  view.columns = std::max(0, std::min(width, Screen::Columns));
  view.top = Following(former.top, cursorRow, view.rows, Screen::Rows);
  view.left = Following(former.left, cursorColumn, view.columns, Screen::Columns);
  return view;
}

// A control sequence as a way of moving the cursor; nothing when the entry lacks it.
Renderer::Choice Renderer::Sequence(std::string sequence) {
  if (sequence.empty()) return std::nullopt;
  const int cost = ControlCost * static_cast<int>(sequence.size());
  return Way{std::move(sequence), cost};
}

Renderer::Choice Renderer::Joined(const Choice& first, const Choice& second) {
  if (!first || !second) return std::nullopt;
  return Way{first->bytes + second->bytes, first->cost + second->cost};
}

// Keeps the cheaper of two ways of moving the cursor, the one it has of two as cheap.
void Renderer::Consider(Choice& best, Choice way) {
  if (way && (!best || way->cost < best->cost)) best = std::move(way);
}

CountedSequence::CountedSequence(const TerminfoEntry& entry, const char* name)
    : entry_(entry), sequence_(entry.Find(name)) {}

const std::string& CountedSequence::operator()(int count) const {
  static const std::string none;
  if (sequence_ == nullptr) return none;
  const auto at = std::lower_bound(
      filled_.begin(), filled_.end(), count,
      [](const std::pair<int, std::string>& filled, int wanted) { return filled.first < wanted; });
  if (at != filled_.end() && at->first == count) return at->second;
  return filled_.insert(at, {count, entry_.Fill(sequence_, count)})->second;
}

Renderer::Renderer(const TerminfoEntry& entry, const Glyphs& glyphs)
    : entry_(entry),
      glyphs_(glyphs),
      clear_(entry.Control("clear")),
      home_(entry.Control("home")),
      clearToEnd_(entry.Control("el")),
      carriageReturn_(entry.Control("cr")),
      right_(entry.Control("cuf1")),
      left_(entry.Control("cub1")),
      down_(entry.Control("cud1")),
      up_(entry.Control("cuu1")),
      scrollUp_(entry.Control("ind")),
      marginsOff_(entry.Control("rmam")),
      marginsOn_(entry.Control("smam")),
      insertOne_(entry.Control("ich1")),
      insertModeOn_(entry.Control("smir")),
      insertModeOff_(entry.Control("rmir")),
      column_(entry, "hpa"),
      rightBy_(entry, "cuf"),
      leftBy_(entry, "cub"),
      downBy_(entry, "cud"),
      upBy_(entry, "cuu"),
      scrollUpBy_(entry, "indn"),
      cursorTo_(entry.Find("cup")),
      cheapestMove_(Sequence(entry.Fill(cursorTo_, 0, 0))->cost),
      dearestMove_(Sequence(entry.Fill(cursorTo_, Screen::Rows - 1, Screen::Columns - 1))->cost),
      autoMargins_(entry.Flag("am")),
      delayedWrap_(entry.Flag("xenl")) {}

void Renderer::Render(const Screen& screen, const View& view, bool placeCursor, std::string& out) {
  if (view.height <= 0 || view.width <= 0) return;
  Cells wanted{};
  for (int row = 0; row < view.rows; ++row) {
    const Screen::RowOfCells& cells = screen.RowCells(view.top + row);
    std::copy_n(cells.begin() + (view.left - 1), view.columns, wanted[row].begin());
  }
  if (view.notice) {
    wanted[view.rows].fill(Screen::Blank);
    std::copy(Notice.begin(), Notice.end(), wanted[view.rows].begin());
  }

  const auto complete = [&](Draft draft) {
    Complete(draft, wanted, screen, view, placeCursor);
    return draft;
  };
  Draft best = complete(known_ ? Draft{shown_, cursor_, {}} : Cleared());
  const auto consider = [&](Draft draft) {
    draft = complete(std::move(draft));
    if (draft.bytes.size() < best.bytes.size()) best = std::move(draft);
  };
  if (known_) {
    // Clearing the screen pays only where every row changed, as after the model's Clear.
    if (screen.DirtyRows() == AllRows) consider(Cleared());
    // The model's scroll, done by the terminal, leaves only the rows that came in to draw.
    const int scrolled = screen.PendingScroll();
    if (view.Fits() && scrolled > 0 && scrolled < Screen::TextAreaRows) {
      consider(ScrolledWhole(scrolled, view));
      consider(ScrolledRegion(scrolled, view));
    }
  }
  out += best.bytes;
  shown_ = best.shown;
  cursor_ = best.cursor;
  known_ = true;
}

Renderer::Draft Renderer::Cleared() const {
  Draft draft;
  for (auto& row : draft.shown)
    row.fill(Screen::Blank);
  draft.bytes = clear_;
  draft.cursor = {Where::Known, 0, 0};
  return draft;
}

// Line feeds at the terminal's bottom row scroll all of it. The rows below the console are
// blank, as is what comes in at the bottom, so the text area moves as the model's did; row 25
// moves too, and is drawn again where it differs. Without a way, the draft stays as it was.
Renderer::Draft Renderer::ScrolledWhole(int rows, const View& view) const {
  Draft draft{shown_, cursor_, {}};
  const Choice lines = Repeated(scrollUp_, scrollUpBy_, rows);
  if (!lines) return draft;
  const int column = draft.cursor.where == Where::Known ? draft.cursor.column : 0;
  AppendMoves(draft, view, view.height - 1, column, false);
  draft.bytes += lines->bytes;
  // Terminals differ in where a scroll by a count leaves the cursor.
  draft.cursor = {};
  std::move(draft.shown.begin() + rows, draft.shown.end(), draft.shown.begin());
  std::for_each(draft.shown.end() - rows, draft.shown.end(),
                [](Screen::RowOfCells& row) { row.fill(Screen::Blank); });
  return draft;
}

// A scroll region of rows 1-24 moves the text area alone; setting it leaves the cursor
// anywhere, so the cursor is placed before the line feeds and after the region is undone.
Renderer::Draft Renderer::ScrolledRegion(int rows, const View& view) const {
  Draft draft{shown_, cursor_, {}};
  const std::string region = entry_.Control("csr", 0, Screen::TextAreaRows - 1);
  const Choice lines = Repeated(scrollUp_, scrollUpBy_, rows);
  if (region.empty() || !lines) return draft;
  draft.bytes = region;
  draft.cursor = {};
  AppendMoves(draft, view, Screen::TextAreaRows - 1, 0, false);
  draft.bytes += lines->bytes;
  draft.bytes += entry_.Control("csr", 0, view.height - 1);
  draft.cursor = {};
  const auto textAreaEnd = draft.shown.begin() + Screen::TextAreaRows;
  std::move(draft.shown.begin() + rows, textAreaEnd, draft.shown.begin());
  std::for_each(textAreaEnd - rows, textAreaEnd,
                [](Screen::RowOfCells& row) { row.fill(Screen::Blank); });
  return draft;
}

void Renderer::Complete(Draft& draft, const Cells& wanted, const Screen& screen, const View& view,
                        bool placeCursor) const {
  for (int row = 0; row < view.rows + (view.notice ? 1 : 0); ++row)
    DrawRow(draft, view, row, wanted[row]);
  if (!placeCursor) return;
  // Within the view, but for a terminal of one row, which shows no more than its notice.
  const int row = std::clamp(screen.CursorRow() - view.top, 0, std::max(view.rows - 1, 0));
  const int column = screen.CursorColumn() - view.left;
  AppendMoves(draft, view, row, column, false);
  draft.cursor = {Where::Known, row, column};
}

// A row whose end is to be blank may be cleared to its end instead of written blank by blank.
void Renderer::DrawRow(Draft& draft, const View& view, int row,
                       const Screen::RowOfCells& wanted) const {
  Screen::RowOfCells& shown = draft.shown[row];
  int blankFrom = view.columns;
  while (blankFrom > 0 && wanted[blankFrom - 1] == Screen::Blank)
    --blankFrom;
  const bool staleBehind = std::any_of(shown.begin() + blankFrom, shown.begin() + view.columns,
                                       [](std::uint8_t code) { return code != Screen::Blank; });
  if (clearToEnd_.empty() || !staleBehind) {
    DrawCells(draft, view, row, wanted, 0, view.columns);
    return;
  }
  const std::size_t start = draft.bytes.size();
  const Cursor cursor = draft.cursor;
  const Screen::RowOfCells before = shown;
  DrawCells(draft, view, row, wanted, 0, view.columns);
  const std::string written = draft.bytes.substr(start);
  const Cursor writtenCursor = draft.cursor;
  const Screen::RowOfCells writtenRow = shown;

  draft.bytes.resize(start);
  draft.cursor = cursor;
  shown = before;
  DrawCells(draft, view, row, wanted, 0, blankFrom);
  AppendMoves(draft, view, row, blankFrom, false);
  draft.bytes += clearToEnd_;
  draft.cursor = {Where::Known, row, blankFrom};
  std::fill(shown.begin() + blankFrom, shown.end(), Screen::Blank);
  if (draft.bytes.size() - start <= written.size()) return;
  draft.bytes.resize(start);
  draft.bytes += written;
  draft.cursor = writtenCursor;
  shown = writtenRow;
}

void Renderer::DrawCells(Draft& draft, const View& view, int row, const Screen::RowOfCells& wanted,
                         int from, int to) const {
  for (int column = from; column < to; ++column)
    if (draft.shown[row][column] != wanted[column]) Draw(draft, view, row, column, wanted[column]);
}

void Renderer::Draw(Draft& draft, const View& view, int row, int column, std::uint8_t code) const {
  const bool lastColumn = column == view.width - 1;
  const bool lastRow = row == view.height - 1;
  if (lastColumn && lastRow && autoMargins_ && !delayedWrap_) {
    DrawLastCell(draft, view, row, column, code);
    return;
  }
  AppendMoves(draft, view, row, column, true);
  draft.bytes += glyphs_[code];
  draft.shown[row][column] = code;
  if (!lastColumn)
    draft.cursor = {Where::Known, row, column + 1};
  else if (autoMargins_ && !lastRow)
    draft.cursor = {Where::PastRowEnd, row, column};
  else
    // Terminals differ in where the cursor stays after the last column.
    draft.cursor = {};
}

// The bottom right cell of a terminal that wraps at once: written there, a glyph would scroll
// the screen. Automatic margins are turned off for it, or it is written one cell to the left
// and pushed into place by inserting its neighbour; a terminal that can do neither keeps the
// cell as it is.
void Renderer::DrawLastCell(Draft& draft, const View& view, int row, int column,
                            std::uint8_t code) const {
  if (!marginsOff_.empty() && !marginsOn_.empty()) {
    AppendMoves(draft, view, row, column, false);
    draft.bytes += marginsOff_;
    draft.bytes += glyphs_[code];
    draft.bytes += marginsOn_;
    draft.shown[row][column] = code;
    draft.cursor = {};
    return;
  }
  const std::string insertOne = !insertOne_.empty() ? insertOne_ : entry_.Control("ich", 1);
  const bool insertMode = !insertModeOn_.empty() && !insertModeOff_.empty();
  if (column == 0 || (insertOne.empty() && !insertMode)) return;
  const std::uint8_t neighbour = draft.shown[row][column - 1];
  AppendMoves(draft, view, row, column - 1, true);
  draft.bytes += glyphs_[code];
  draft.cursor = {Where::Known, row, column};
  AppendMoves(draft, view, row, column - 1, false);
  draft.bytes += insertOne.empty() ? insertModeOn_ : insertOne;
  draft.bytes += glyphs_[neighbour];
  if (insertOne.empty()) draft.bytes += insertModeOff_;
  draft.shown[row][column] = code;
  draft.cursor = {Where::Known, row, column};
}

// Appends the cheapest bytes from the draft's cursor to (row, column) that leave every cell as
// it is; the draft's cursor stays where it was. `writing`: a glyph follows, so that a cursor
// past the end of the row above wraps into place.
void Renderer::AppendMoves(Draft& draft, const View& view, int row, int column,
                           bool writing) const {
  const Cursor& from = draft.cursor;
  if (from.where == Where::Known && from.row == row && from.column == column) return;
  // The gap between two words: next to rewriting a cell or two no sequence can be cheaper.
  if (from.where == Where::Known && from.row == row && from.column < column) {
    const Choice rewritten = Rewritten(draft, row, from.column, column);
    if (rewritten && NoSequenceIsCheaper(rewritten->cost)) {
      draft.bytes += rewritten->bytes;
      return;
    }
  }
  Choice best;
  if (row == 0 && column == 0) Consider(best, Sequence(home_));
  if (from.where == Where::PastRowEnd && writing && row == from.row + 1)
    Consider(best, Rewritten(draft, row, 0, column));
  // Writing on to the end of a row that fills the terminal's width wraps to the next one.
  if (from.where == Where::Known && writing && autoMargins_ && row == from.row + 1 &&
      view.width == view.columns && from.row < view.height - 1)
    Consider(best, Joined(Rewritten(draft, from.row, from.column, view.width),
                          Rewritten(draft, row, 0, column)));
  if (from.where == Where::Known) {
    Choice vertical = Way{};
    if (row > from.row) vertical = Repeated(down_, downBy_, row - from.row);
    if (row < from.row) vertical = Repeated(up_, upBy_, from.row - row);
    if (vertical) Consider(best, Joined(vertical, Across(draft, row, from.column, column)));
  }
  // The move to the cell itself is filled in only where it may be the cheapest.
  if (!best || best->cost > cheapestMove_)
    Consider(best, Sequence(entry_.Fill(cursorTo_, row, column)));
  draft.bytes += best->bytes;
}

Renderer::Choice Renderer::Across(const Draft& draft, int row, int from, int to) const {
  if (from == to) return Way{};
  Choice best = to > from ? Rewritten(draft, row, from, to) : std::nullopt;
  if (best && NoSequenceIsCheaper(best->cost)) return best;
  Consider(best, Sequence(column_(to)));
  if (to > from) {
    Consider(best, Repeated(right_, rightBy_, to - from));
  } else {
    Consider(best, Repeated(left_, leftBy_, from - to));
    Consider(best, Joined(Sequence(carriageReturn_), Across(draft, row, 0, to)));
  }
  return best;
}

// A move of `times` steps: the one-step sequence repeated, or the one with a count.
Renderer::Choice Renderer::Repeated(const std::string& once, const CountedSequence& counted,
                                    int times) const {
  Choice best;
  if (!once.empty() && ControlCost * static_cast<int>(once.size()) * times <= dearestMove_) {
    std::string repeated;
    for (int step = 0; step < times; ++step)
      repeated += once;
    best = Sequence(repeated);
  }
  if (!best || !NoSequenceIsCheaper(best->cost)) Consider(best, Sequence(counted(times)));
  return best;
}

// Moving right by writing again what the cells between already show.
Renderer::Choice Renderer::Rewritten(const Draft& draft, int row, int from, int to) const {
  if (row >= Screen::Rows) return std::nullopt;
  Way way;
  for (int column = from; column < to; ++column) {
    way.bytes += glyphs_[draft.shown[row][column]];
    if (static_cast<int>(way.bytes.size()) > dearestMove_) return std::nullopt;
  }
  way.cost = static_cast<int>(way.bytes.size());
  return way;
}

}  // namespace qp
