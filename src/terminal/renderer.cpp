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

// Cells are looked at a chunk at a time where they can be, in loops the compiler turns into
// vector instructions: a row that changed mostly differs in every cell, and most of its glyphs
// are printable ASCII characters, each its own byte.
constexpr int CellChunk = 16;
constexpr std::uint8_t FirstAscii = 32;  // the printable ASCII characters: 32-126
constexpr std::uint8_t AsciiCount = 95;

// How many of the CellChunk cells from `shown` on differ from those from `wanted` on.
int DifferingCells(const std::uint8_t* shown, const std::uint8_t* wanted) {
  std::uint8_t count = 0;
  for (int i = 0; i < CellChunk; ++i)
    count += shown[i] != wanted[i];
  return count;
}

// The cells of a row before column `end` that differ from those it is to show, and the runs of
// them: the cells that differ less those that follow one that differs.
struct Differences {
  int cells = 0;
  int runs = 0;
};
Differences DifferencesOf(const Screen::RowOfCells& shown, const Screen::RowOfCells& wanted,
                          int end) {
  // Whether each cell differs, a cell past the row's end marked as not.
  std::array<std::uint8_t, Screen::Columns + 1> differs{};
  for (int column = 0; column < Screen::Columns; ++column)
    differs[column] = shown[column] != wanted[column];
  std::fill(differs.begin() + end, differs.begin() + Screen::Columns, 0);
  std::uint8_t cells = 0;
  std::uint8_t followers = 0;
  for (int column = 0; column < Screen::Columns; ++column) {
    cells += differs[column];
    followers += differs[column] & differs[column + 1];
  }
  return {cells, cells - followers};
}

// How many of the CellChunk codes from `codes` on are printable ASCII characters.
int AsciiCodes(const std::uint8_t* codes) {
  std::uint8_t count = 0;
  for (int i = 0; i < CellChunk; ++i)
    count += static_cast<std::uint8_t>(codes[i] - FirstAscii) < AsciiCount;
  return count;
}

// Whether each printable ASCII character is shown as its own byte.
bool AsciiAsItself(const Glyphs& glyphs) {
  for (int code = FirstAscii; code < FirstAscii + AsciiCount; ++code)
    if (glyphs[code].size != 1 || glyphs[code].bytes[0] != CharOf(code)) return false;
  return true;
}

// Where the blanks that end a row's first `columns` cells begin: `columns` where none do.
int BlanksFrom(const Screen::RowOfCells& cells, int columns) {
  while (columns > 0 && cells[columns - 1] == Screen::Blank)
    --columns;
  return columns;
}

// Whether any cell from `from` up to `to` is not blank.
bool AnyShown(const Screen::RowOfCells& cells, int from, int to) {
  return std::any_of(cells.begin() + from, cells.begin() + to,
                     [](std::uint8_t code) { return code != Screen::Blank; });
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
      delayedWrap_(entry.Flag("xenl")),
      asciiAsItself_(AsciiAsItself(glyphs)) {}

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

  // The ways of bringing the terminal up to date, by rank: of ways that take as many bytes, the
  // one of the lower rank is taken.
  std::array<Way, 4> ways{};
  int count = 0;
  if (!known_) {
    ways[count++] = Way::Cleared;
  } else {
    ways[count++] = Way::Known;
    // Clearing the screen pays only where every row changed, as after the model's Clear.
    if (screen.DirtyRows() == AllRows) ways[count++] = Way::Cleared;
    // The model's scroll, done by the terminal, leaves only the rows that came in to draw.
    const int scrolled = screen.PendingScroll();
    if (view.Fits() && scrolled > 0 && scrolled < Screen::TextAreaRows) {
      ways[count++] = Way::ScrolledWhole;
      ways[count++] = Way::ScrolledRegion;
    }
  }
  // The bolder ways come first: where one of them takes few bytes, writing the cells that
  // differ gives up at once the ways that would take more.
  Draft* best = nullptr;
  for (int rank = count - 1; rank >= 0; --rank) {
    Draft& trial = best == &drafts_[0] ? drafts_[1] : drafts_[0];
    if (!Start(trial, ways[rank], screen.PendingScroll(), view)) continue;
    if (best == nullptr) {
      Complete(trial, screen, view, placeCursor, std::numeric_limits<std::size_t>::max());
      best = &trial;
      continue;
    }
    // A way of a lower rank takes the best one's place with as many bytes.
    const std::size_t bound = best->bytes.Size() + 1;
    if (SameStart(trial, *best)) {
      // From the same cells and cursor on, the same bytes follow.
      if (trial.bytes.Size() + best->bytes.Size() - best->startBytes < bound) {
        FollowStart(trial, *best);
        best = &trial;
      }
      continue;
    }
    if (trial.bytes.Size() + LeastBytes(trial, view, bound) >= bound) continue;
    if (Complete(trial, screen, view, placeCursor, bound)) best = &trial;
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

// Starts the draft the way given, keeping where it starts. False where the terminal has no such
// way.
bool Renderer::Start(Draft& draft, Way way, int scrolled, const View& view) const {
  switch (way) {
    case Way::Known:
      StartKnown(draft);
      break;
    case Way::Cleared:
      StartCleared(draft);
      break;
    case Way::ScrolledWhole:
      if (!StartScrolledWhole(draft, scrolled, view)) return false;
      break;
    case Way::ScrolledRegion:
      if (!StartScrolledRegion(draft, scrolled, view)) return false;
      break;
  }
  draft.started = draft.shown;
  draft.startCursor = draft.cursor;
  draft.startBytes = draft.bytes.Size();
  return true;
}

bool Renderer::SameStart(const Draft& draft, const Draft& drawn) {
  return draft.cursor == drawn.startCursor && draft.shown == drawn.started;
}

// The draft, started where `drawn` started, goes on as `drawn` went on.
void Renderer::FollowStart(Draft& draft, const Draft& drawn) {
  draft.bytes.Add({drawn.bytes.Data() + drawn.startBytes, drawn.bytes.Size() - drawn.startBytes});
  draft.shown = drawn.shown;
  draft.cursor = drawn.cursor;
}

// The fewest bytes that drawing what differs can take from the draft's start, counted up to
// `bound`: a byte for each cell that differs, but for the blanks at a row's end, which a clear
// to the end may write, and the bottom right cell, which a terminal that wraps at once may
// leave as it is; a byte for the cursor's move over each gap between two runs of such cells of
// a row, and to each row's first run where it is not in the first column; a byte for a row's
// stale end. Only the first row's first run may begin where the cursor already is.
std::size_t Renderer::LeastBytes(const Draft& draft, const View& view, std::size_t bound) const {
  std::size_t bytes = 0;
  bool drawing = false;  // an earlier row has a cell to write
  for (int row = 0; row < view.rows + (view.notice ? 1 : 0) && bytes < bound; ++row) {
    const Screen::RowOfCells& shown = draft.shown[row];
    const Screen::RowOfCells& wanted = wanted_[row];
    if (SameCells(shown, wanted, view.columns)) continue;
    const int end = view.columns - (row == view.height - 1 && view.columns == view.width ? 1 : 0);
    const int blankFrom = std::min(BlanksFrom(wanted, view.columns), end);
    const Differences differences = DifferencesOf(shown, wanted, blankFrom);
    if (differences.cells > 0) {
      const bool movedTo = drawing && shown[0] == wanted[0];
      bytes +=
          static_cast<std::size_t>(differences.cells + differences.runs - 1 + (movedTo ? 1 : 0));
      drawing = true;
    }
    if (AnyShown(shown, blankFrom, end)) ++bytes;
  }
  return bytes;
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
  const int blankFrom = BlanksFrom(wanted, view.columns);
  const bool staleBehind = AnyShown(shown, blankFrom, view.columns);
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
  for (int column = GapEnd(shown, wanted, from, to); column < to;
       column = GapEnd(shown, wanted, column, to)) {
    Draw(draft, view, row, column, wanted[column]);
    const int next = column + 1;
    const int end = RunEnd(shown, wanted, next, runEnd);
    if (end > next) {
      // Each cell up to the run's end is written once: the gaps show what they are to show.
      char* at = draft.bytes.Make(static_cast<std::size_t>(end - next));
      for (int cell = next; cell < end;) {
        if (asciiAsItself_ && cell + CellChunk <= end && AsciiCodes(&wanted[cell]) == CellChunk) {
          std::memcpy(at, &wanted[cell], CellChunk);
          at += CellChunk;
          cell += CellChunk;
          continue;
        }
        for (const int stop = std::min(cell + CellChunk, end); cell < stop; ++cell)
          at = Bytes::Put(at, glyphs_[wanted[cell]]);
      }
      draft.bytes.Took(at);
      std::copy(wanted.begin() + next, wanted.begin() + end, shown.begin() + next);
      draft.cursor.column = end;
    }
    column = end;
  }
}

// The end of the run that goes on from `from`, up to `to`: over cells that differ, and over a
// gap of a cell or two that goes on to a cell of the run, written again as the cursor's move
// over it would be.
int Renderer::RunEnd(const Screen::RowOfCells& shown, const Screen::RowOfCells& wanted, int from,
                     int to) const {
  int end = from;
  while (end < to) {
    if (end + CellChunk <= to && DifferingCells(&shown[end], &wanted[end]) == CellChunk) {
      end += CellChunk;
      continue;
    }
    for (const int stop = std::min(end + CellChunk, to); end < stop;) {
      if (shown[end] != wanted[end]) {
        ++end;
        continue;
      }
      const int gapEnd = GapEnd(shown, wanted, end, to);
      if (gapEnd == to || !NoSequenceIsCheaper(RewrittenBytes(shown, end, gapEnd))) return end;
      end = gapEnd;
    }
  }
  return end;
}

// The end of the cells from `from` on that show what they are to show, up to `to`: most of a
// row that changed a little is passed over a chunk at a time.
int Renderer::GapEnd(const Screen::RowOfCells& shown, const Screen::RowOfCells& wanted, int from,
                     int to) {
  while (from + CellChunk <= to && DifferingCells(&shown[from], &wanted[from]) == 0)
    from += CellChunk;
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
