#include "terminal/renderer.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/text.hpp"
#include "terminal/terminfo.hpp"

namespace qp {
namespace {

constexpr std::string_view Notice = "QP needs an 80x25 terminal";
constexpr std::uint32_t AllRows = (1u << Screen::Rows) - 1;  // as Screen::DirtyRows gives them

constexpr int ControlCost = 2;  // of a byte of a control sequence; a rewritten cell's byte: 1
constexpr int NoWay = std::numeric_limits<int>::max() / 4;  // the cost of a way there is not

// A control sequence's cost; NoWay where the entry lacks it.
int SequenceCost(std::string_view sequence) {
  return sequence.empty() ? NoWay : ControlCost * static_cast<int>(sequence.size());
}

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

bool SameCells(const Screen::RowOfCells& shown, const Screen::RowOfCells& wanted, int columns) {
  return std::memcmp(shown.data(), wanted.data(), static_cast<std::size_t>(columns)) == 0;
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

void EntrySequence::Read() const {
  read_ = entry_.Control(capability_);
}

std::string_view CountedSequence::Fill(int count) const {
  if (!found_) {
    sequence_ = entry_.Find(countedCapability_);
    found_ = true;
  }
  if (sequence_ == nullptr || count < 0) return {};
  if (static_cast<std::size_t>(count) >= filled_.size()) filled_.resize(count + 1);
  filled_[count] = std::make_unique<const std::string>(
      leading_ < 0 ? entry_.Fill(sequence_, count) : entry_.Fill(sequence_, leading_, count));
  return *filled_[count];
}

void Renderer::Bytes::Grow(std::size_t more) {
  const std::size_t capacity = std::max(2 * capacity_, size_ + more + 4096);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

Renderer::Renderer(const TerminfoEntry& entry, const Glyphs& glyphs)
    : entry_(entry),
      glyphs_(glyphs),
      clear_(entry, "clear"),
      home_(entry, "home"),
      clearToEnd_(entry, "el"),
      carriageReturn_(entry, "cr"),
      right_(entry, "cuf1"),
      left_(entry, "cub1"),
      down_(entry, "cud1"),
      up_(entry, "cuu1"),
      scrollUp_(entry, "ind"),
      marginsOff_(entry, "rmam"),
      marginsOn_(entry, "smam"),
      insertOne_(entry, "ich1"),
      insertModeOn_(entry, "smir"),
      insertModeOff_(entry, "rmir"),
      column_(entry, "hpa"),
      rightBy_(entry, "cuf"),
      leftBy_(entry, "cub"),
      downBy_(entry, "cud"),
      upBy_(entry, "cuu"),
      scrollUpBy_(entry, "indn"),
      insertBy_(entry, "ich"),
      region_(entry, "csr", 0),
      cursorTo_(entry.Find("cup")),
      autoMargins_(entry.Flag("am")),
      delayedWrap_(entry.Flag("xenl")) {}

void Renderer::Render(const Screen& screen, const View& view, bool placeCursor, std::string& out) {
  if (view.height <= 0 || view.width <= 0) return;
  WeighMoves();
  for (int row = 0; row < view.rows; ++row) {
    const Screen::RowOfCells& cells = screen.RowCells(view.top + row);
    std::copy_n(cells.begin() + (view.left - 1), view.columns, wanted_[row].begin());
  }
  if (view.notice) {
    wanted_[view.rows].fill(Screen::Blank);
    std::copy(Notice.begin(), Notice.end(), wanted_[view.rows].begin());
  }

  Draft* best = &drafts_[0];
  Draft* trial = &drafts_[1];
  known_ ? StartKnown(*best) : StartCleared(*best);
  Complete(*best, screen, view, placeCursor, std::numeric_limits<std::size_t>::max());
  // Another way is taken only where it takes fewer bytes: it is given up as soon as it has as
  // many.
  const auto consider = [&](bool started) {
    if (started && Complete(*trial, screen, view, placeCursor, best->bytes.Size()))
      std::swap(best, trial);
  };
  if (known_) {
    // Clearing the screen pays only where every row changed, as after the model's Clear.
    if (screen.DirtyRows() == AllRows) {
      StartCleared(*trial);
      consider(true);
    }
    // The model's scroll, done by the terminal, leaves only the rows that came in to draw.
    const int scrolled = screen.PendingScroll();
    if (view.Fits() && scrolled > 0 && scrolled < Screen::TextAreaRows) {
      consider(StartScrolledWhole(*trial, scrolled, view));
      consider(StartScrolledRegion(*trial, scrolled, view));
    }
  }
  out.append(best->bytes.Data(), best->bytes.Size());
  shown_ = best->shown;
  cursor_ = best->cursor;
  known_ = true;
}

void Renderer::StartKnown(Draft& draft) const {
  draft.shown = shown_;
  draft.cursor = cursor_;
  draft.bytes.Clear();
}

void Renderer::StartCleared(Draft& draft) const {
  for (auto& row : draft.shown)
    row.fill(Screen::Blank);
  draft.bytes.Clear();
  draft.bytes.Add(clear_());
  draft.cursor = {Where::Known, 0, 0};
}

// Line feeds at the terminal's bottom row scroll all of it. The rows below the console are
// blank, as is what comes in at the bottom, so the text area moves as the model's did; row 25
// moves too, and is drawn again where it differs. False where the terminal has no way.
bool Renderer::StartScrolledWhole(Draft& draft, int rows, const View& view) const {
  const Steps lines = Repeated(scrollUp_(), scrollUpBy_, rows);
  if (lines.cost >= NoWay) return false;
  StartKnown(draft);
  const int column = draft.cursor.where == Where::Known ? draft.cursor.column : 0;
  AppendMoves(draft, view, view.height - 1, column, false);
  Append(draft, lines);
  // Terminals differ in where a scroll by a count leaves the cursor.
  draft.cursor = {};
  std::move(draft.shown.begin() + rows, draft.shown.end(), draft.shown.begin());
  std::for_each(draft.shown.end() - rows, draft.shown.end(),
                [](Screen::RowOfCells& row) { row.fill(Screen::Blank); });
  return true;
}

// A scroll region of rows 1-24 moves the text area alone; setting it leaves the cursor
// anywhere, so the cursor is placed before the line feeds and after the region is undone.
bool Renderer::StartScrolledRegion(Draft& draft, int rows, const View& view) const {
  const std::string_view region = region_(Screen::TextAreaRows - 1);
  const Steps lines = Repeated(scrollUp_(), scrollUpBy_, rows);
  if (region.empty() || lines.cost >= NoWay) return false;
  StartKnown(draft);
  draft.bytes.Add(region);
  draft.cursor = {};
  AppendMoves(draft, view, Screen::TextAreaRows - 1, 0, false);
  Append(draft, lines);
  draft.bytes.Add(region_(view.height - 1));
  draft.cursor = {};
  const auto textAreaEnd = draft.shown.begin() + Screen::TextAreaRows;
  std::move(draft.shown.begin() + rows, textAreaEnd, draft.shown.begin());
  std::for_each(textAreaEnd - rows, textAreaEnd,
                [](Screen::RowOfCells& row) { row.fill(Screen::Blank); });
  return true;
}

// Draws what differs and places the cursor; false, and the draft unfinished, once it has taken
// `bound` bytes or more.
bool Renderer::Complete(Draft& draft, const Screen& screen, const View& view, bool placeCursor,
                        std::size_t bound) const {
  for (int row = 0; row < view.rows + (view.notice ? 1 : 0); ++row) {
    if (SameCells(draft.shown[row], wanted_[row], view.columns)) continue;
    DrawRow(draft, view, row);
    if (draft.bytes.Size() >= bound) return false;
  }
  if (placeCursor) {
    // Within the view, but for a terminal of one row, which shows no more than its notice.
    const int row = std::clamp(screen.CursorRow() - view.top, 0, std::max(view.rows - 1, 0));
    const int column = screen.CursorColumn() - view.left;
    AppendMoves(draft, view, row, column, false);
    draft.cursor = {Where::Known, row, column};
  }
  return draft.bytes.Size() < bound;
}

// A row whose end is to be blank may be cleared to its end instead of written blank by blank.
void Renderer::DrawRow(Draft& draft, const View& view, int row) const {
  const Screen::RowOfCells& wanted = wanted_[row];
  Screen::RowOfCells& shown = draft.shown[row];
  int blankFrom = view.columns;
  while (blankFrom > 0 && wanted[blankFrom - 1] == Screen::Blank)
    --blankFrom;
  const bool staleBehind = std::any_of(shown.begin() + blankFrom, shown.begin() + view.columns,
                                       [](std::uint8_t code) { return code != Screen::Blank; });
  if (!staleBehind || clearToEnd_().empty()) {
    DrawCells(draft, view, row, 0, view.columns);
    return;
  }
  const std::size_t start = draft.bytes.Size();
  const Cursor cursor = draft.cursor;
  const Screen::RowOfCells before = shown;
  DrawCells(draft, view, row, 0, view.columns);
  const std::string written(draft.bytes.Data() + start, draft.bytes.Size() - start);
  const Cursor writtenCursor = draft.cursor;
  const Screen::RowOfCells writtenRow = shown;

  draft.bytes.Truncate(start);
  draft.cursor = cursor;
  shown = before;
  DrawCells(draft, view, row, 0, blankFrom);
  AppendMoves(draft, view, row, blankFrom, false);
  draft.bytes.Add(clearToEnd_());
  draft.cursor = {Where::Known, row, blankFrom};
  std::fill(shown.begin() + blankFrom, shown.end(), Screen::Blank);
  if (draft.bytes.Size() - start <= written.size()) return;
  draft.bytes.Truncate(start);
  draft.bytes.Add(written);
  draft.cursor = writtenCursor;
  shown = writtenRow;
}

// The cells that differ, a run at a time: within a run the cursor is already where the next
// glyph goes, but for the last column, where terminals differ.
void Renderer::DrawCells(Draft& draft, const View& view, int row, int from, int to) const {
  const Screen::RowOfCells& wanted = wanted_[row];
  Screen::RowOfCells& shown = draft.shown[row];
  const int runEnd = std::min(to, view.width - 1);
  for (int column = from; column < to;) {
    if (shown[column] == wanted[column]) {
      ++column;
      continue;
    }
    Draw(draft, view, row, column, wanted[column]);
    int next = column + 1;
    // Each cell up to the run's end is written once at most.
    char* at = draft.bytes.Make(static_cast<std::size_t>(std::max(runEnd - next, 0)));
    while (next < runEnd) {
      if (shown[next] != wanted[next]) {
        at = Bytes::Put(at, glyphs_[wanted[next]]);
        shown[next] = wanted[next];
        ++next;
        continue;
      }
      // A gap of a cell or two that goes on to a cell of the run is written again, as the
      // cursor's move over it would be.
      const int gapEnd = GapEnd(shown, wanted, next, runEnd);
      if (gapEnd == runEnd || !NoSequenceIsCheaper(RewrittenBytes(shown, next, gapEnd))) break;
      for (; next < gapEnd; ++next)
        at = Bytes::Put(at, glyphs_[shown[next]]);
    }
    draft.bytes.Took(at);
    if (next > column + 1) draft.cursor.column = next;
    column = next;
  }
}

// The end of the cells from `from` on that show what they are to show, up to `to`.
int Renderer::GapEnd(const Screen::RowOfCells& shown, const Screen::RowOfCells& wanted, int from,
                     int to) {
  while (from < to && shown[from] == wanted[from])
    ++from;
  return from;
}

// The bytes of writing again what the cells from `from` to `to` show.
int Renderer::RewrittenBytes(const Screen::RowOfCells& shown, int from, int to) const {
  int bytes = 0;
  for (int column = from; column < to; ++column)
    bytes += glyphs_[shown[column]].size;
  return bytes;
}

void Renderer::Draw(Draft& draft, const View& view, int row, int column, std::uint8_t code) const {
  const bool lastColumn = column == view.width - 1;
  const bool lastRow = row == view.height - 1;
  if (lastColumn && lastRow && autoMargins_ && !delayedWrap_) {
    DrawLastCell(draft, view, row, column, code);
    return;
  }
  AppendMoves(draft, view, row, column, true);
  draft.bytes.Add(glyphs_[code]);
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
  if (!marginsOff_().empty() && !marginsOn_().empty()) {
    AppendMoves(draft, view, row, column, false);
    draft.bytes.Add(marginsOff_());
    draft.bytes.Add(glyphs_[code]);
    draft.bytes.Add(marginsOn_());
    draft.shown[row][column] = code;
    draft.cursor = {};
    return;
  }
  const std::string_view insertOne = !insertOne_().empty() ? insertOne_() : insertBy_(1);
  const bool insertMode = !insertModeOn_().empty() && !insertModeOff_().empty();
  if (column == 0 || (insertOne.empty() && !insertMode)) return;
  const std::uint8_t neighbour = draft.shown[row][column - 1];
  AppendMoves(draft, view, row, column - 1, true);
  draft.bytes.Add(glyphs_[code]);
  draft.cursor = {Where::Known, row, column};
  AppendMoves(draft, view, row, column - 1, false);
  draft.bytes.Add(insertOne.empty() ? std::string_view(insertModeOn_()) : insertOne);
  draft.bytes.Add(glyphs_[neighbour]);
  if (insertOne.empty()) draft.bytes.Add(insertModeOff_());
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
  if (from.where == Where::Known && from.row == row && from.column < column &&
      NoSequenceIsCheaper(Rewritten(draft, row, from.column, column))) {
    Rewrite(draft, row, from.column, column);
    return;
  }
  // Of ways as cheap, the first is taken.
  Move best{NoWay};
  const auto consider = [&best](const Move& move) {
    if (move.cost < best.cost) best = move;
  };
  if (row == 0 && column == 0) consider({SequenceCost(home_()), Move::Kind::Sequence, home_()});
  if (from.where == Where::PastRowEnd && writing && row == from.row + 1)
    consider({Rewritten(draft, row, 0, column), Move::Kind::RewriteFromStart});
  // Writing on to the end of a row that fills the terminal's width wraps to the next one.
  if (from.where == Where::Known && writing && autoMargins_ && row == from.row + 1 &&
      view.width == view.columns && from.row < view.height - 1)
    consider(
        {Rewritten(draft, from.row, from.column, view.width) + Rewritten(draft, row, 0, column),
         Move::Kind::Wrap});
  // Every way left takes a sequence, or rewrites more than that costs.
  if (!NoSequenceIsCheaper(best.cost)) {
    if (from.where == Where::Known) {
      Steps vertical{0, {}};
      if (row > from.row) vertical = Repeated(down_(), downBy_, row - from.row);
      if (row < from.row) vertical = Repeated(up_(), upBy_, from.row - row);
      if (vertical.cost < NoWay) {
        const Horizontal across = Across(draft, row, from.column, column);
        consider({vertical.cost + across.cost, Move::Kind::VerticalAcross, {}, vertical, across});
      }
    }
    // The move to the cell itself is filled in only where it may be the cheapest.
    if (best.cost > cheapestMove_) {
      const std::string_view cell = CursorTo(row, column);
      consider({SequenceCost(cell), Move::Kind::Sequence, cell});
    }
  }
  if (best.cost >= NoWay) return;
  switch (best.kind) {
    case Move::Kind::Sequence:
      draft.bytes.Add(best.sequence);
      break;
    case Move::Kind::RewriteFromStart:
      Rewrite(draft, row, 0, column);
      break;
    case Move::Kind::Wrap:
      Rewrite(draft, from.row, from.column, view.width);
      Rewrite(draft, row, 0, column);
      break;
    case Move::Kind::VerticalAcross:
      Append(draft, best.vertical);
      Append(draft, row, best.across);
      break;
  }
}

void Renderer::Rewrite(Draft& draft, int row, int from, int to) const {
  const Screen::RowOfCells& cells = draft.shown[row];
  for (int column = from; column < to; ++column)
    draft.bytes.Add(glyphs_[cells[column]]);
}

void Renderer::Append(Draft& draft, const Steps& steps) const {
  for (int step = 0; step < steps.times; ++step)
    draft.bytes.Add(steps.sequence);
}

void Renderer::Append(Draft& draft, int row, const Horizontal& across) const {
  if (across.fromStart) draft.bytes.Add(carriageReturn_());
  if (across.kind == Horizontal::Kind::Rewrite) Rewrite(draft, row, across.from, across.to);
  if (across.kind == Horizontal::Kind::Steps) Append(draft, across.steps);
}

Renderer::Horizontal Renderer::Across(const Draft& draft, int row, int from, int to) const {
  using Kind = Horizontal::Kind;
  if (from == to) return {0};
  Horizontal best{NoWay};
  const auto consider = [&best](const Horizontal& way) {
    if (way.cost < best.cost) best = way;
  };
  if (to > from) {
    consider({Rewritten(draft, row, from, to), Kind::Rewrite, false, from, to});
    if (NoSequenceIsCheaper(best.cost)) return best;
  }
  const std::string_view column = column_(to);
  consider({SequenceCost(column), Kind::Steps, false, 0, 0, {SequenceCost(column), column}});
  if (to > from) {
    const Steps right = Repeated(right_(), rightBy_, to - from);
    consider({right.cost, Kind::Steps, false, 0, 0, right});
  } else {
    const Steps left = Repeated(left_(), leftBy_, from - to);
    consider({left.cost, Kind::Steps, false, 0, 0, left});
    const int carriageReturn = SequenceCost(carriageReturn_());
    if (carriageReturn < NoWay) {
      Horizontal fromStart = Across(draft, row, 0, to);
      fromStart.cost += carriageReturn;
      fromStart.fromStart = true;
      consider(fromStart);
    }
  }
  return best;
}

// A move of `times` steps: the one-step sequence repeated, or the one with a count.
Renderer::Steps Renderer::Repeated(const std::string& once, const CountedSequence& counted,
                                   int times) const {
  Steps best{NoWay};
  if (!once.empty() && ControlCost * static_cast<int>(once.size()) * times <= dearestMove_)
    best = {SequenceCost(once) * times, once, times};
  if (!NoSequenceIsCheaper(best.cost)) {
    const std::string_view byCount = counted(times);
    if (SequenceCost(byCount) < best.cost) best = {SequenceCost(byCount), byCount};
  }
  return best;
}

// The cost of moving right by writing again what the cells between already show; NoWay where
// that costs more than any move to a cell.
int Renderer::Rewritten(const Draft& draft, int row, int from, int to) const {
  if (row >= Screen::Rows) return NoWay;
  const Screen::RowOfCells& cells = draft.shown[row];
  int bytes = 0;
  for (int column = from; column < to; ++column) {
    bytes += glyphs_[cells[column]].size;
    if (bytes > dearestMove_) return NoWay;
  }
  return bytes;
}

std::string_view Renderer::CursorTo(int row, int column) const {
  const int cell = row * Screen::Columns + column;
  const auto filled = cursorToFilled_.find(cell);
  if (filled != cursorToFilled_.end()) return filled->second;
  return cursorToFilled_.emplace(cell, entry_.Fill(cursorTo_, row, column)).first->second;
}

// The bounds of every weighing, from the moves to the first and the last cell.
void Renderer::WeighMoves() {
  if (dearestMove_ >= 0) return;
  cheapestMove_ = SequenceCost(CursorTo(0, 0));
  dearestMove_ = SequenceCost(CursorTo(Screen::Rows - 1, Screen::Columns - 1));
}

}  // namespace qp
