// The decoding of what terminals send, byte by byte, with the keys of real terminfo entries.
#include "terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "terminal/terminfo.hpp"

namespace qp {
namespace {

// Every key the bytes make, in order, as long as no wait is over.
std::vector<Key> Keys(KeyDecoder& decoder, std::string_view bytes, bool escapeWaitOver = false) {
  // Next is called until it gives an empty key, meaning nothing more can be made yet. Bytes of an
  // unfinished sequence stay in the decoder, so a later call can complete them.
  decoder.Take(bytes);
  std::vector<Key> keys;
  for (Key key; !(key = decoder.Next(escapeWaitOver)).empty();)
    keys.push_back(key);
  return keys;
}

Key Char(char c) {
  return Key(1, c);
}

// Decoding depends on the character set of the locale; each test names its own.
class KeyDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { UseLocale("C.UTF-8"); }
  // The locale belongs to the whole process, so leaving it changed would affect the tests that run
  // afterwards.
  void TearDown() override { std::setlocale(LC_CTYPE, former_.c_str()); }
  // A failed ASSERT returns only from this function, not from the test that called it.
  void UseLocale(const char* name) { ASSERT_NE(std::setlocale(LC_CTYPE, name), nullptr) << name; }
  KeyDecoder DecoderOf(const char* type) {
    const auto entry = TerminfoEntry::Read(type, -1);
    // ASSERT can't be used in a function that returns a value. If the entry is missing, the test
    // is marked as failed and goes on with a decoder that has learned nothing from terminfo.
    EXPECT_NE(entry, nullptr) << type;
    KeyDecoder decoder;
    if (entry) LearnKeys(decoder, *entry);
    return decoder;
  }

 private:
  // Initialized when the fixture is constructed, before SetUp changes the locale. It is a string
  // of its own because later setlocale calls may overwrite the storage the returned pointer leads
  // to.
  std::string former_ = std::setlocale(LC_CTYPE, nullptr);
};

TEST_F(KeyDecoderTest, EachKeyOfTwoEntriesArrivesInPcForm) {
  // Pairs terminfo capability names with the keys expected for them. Function keys count up from
  // scan::F1, so kf10 is F1 + 9.
  const struct {
    const char* capability;
    Key key;
  } keys[] = {
      {"kcuu1", ExtendedKey(scan::Up)},      {"kcud1", ExtendedKey(scan::Down)},
      {"kcub1", ExtendedKey(scan::Left)},    {"kcuf1", ExtendedKey(scan::Right)},
      {"khome", ExtendedKey(scan::Home)},    {"kend", ExtendedKey(scan::End)},
      {"kpp", ExtendedKey(scan::PgUp)},      {"knp", ExtendedKey(scan::PgDn)},
      {"kich1", ExtendedKey(scan::Ins)},     {"kdch1", ExtendedKey(scan::Del)},
      {"kEND5", ExtendedKey(scan::CtrlEnd)}, {"kf1", ExtendedKey(scan::F1)},
      {"kf2", ExtendedKey(scan::F1 + 1)},    {"kf3", ExtendedKey(scan::F1 + 2)},
      {"kf4", ExtendedKey(scan::F1 + 3)},    {"kf5", ExtendedKey(scan::F1 + 4)},
      {"kf6", ExtendedKey(scan::F1 + 5)},    {"kf7", ExtendedKey(scan::F1 + 6)},
      {"kf8", ExtendedKey(scan::F1 + 7)},    {"kf9", ExtendedKey(scan::F1 + 8)},
      {"kf10", ExtendedKey(scan::F1 + 9)},   {"kbs", Char(code::Backspace)},
  };
  for (const char* type : {"xterm-256color", "linux"}) {
    const auto entry = TerminfoEntry::Read(type, -1);
    ASSERT_NE(entry, nullptr) << type;
    KeyDecoder decoder;
    LearnKeys(decoder, *entry);
    int found = 0;
    for (const auto& [capability, key] : keys) {
      SCOPED_TRACE(std::string(type) + " " + capability);
      const std::string sequence = entry->KeySequence(capability);
      if (sequence.empty()) continue;  // linux has no Ctrl-End
      ++found;
      // Comparing the whole list also proves that no byte of the sequence is left over and typed
      // as a character.
      EXPECT_EQ(Keys(decoder, sequence), std::vector<Key>{key});
    }
    // The table has 22 keys and one may be absent, so an entry that lacked more could not pass by
    // skipping them.
    EXPECT_GE(found, 21) << type;
  }
}

TEST_F(KeyDecoderTest, CursorKeysArriveInEitherMode) {
  KeyDecoder decoder = DecoderOf("xterm-256color");  // its entry has the application mode
  // Up is sent in both forms, ESC O A and ESC [ A, and both must give the same key. Home and End
  // come only in the ESC [ form.
  EXPECT_EQ(Keys(decoder, "\x1bOA\x1b[A\x1b[H\x1b[F"),
            (std::vector<Key>{ExtendedKey(scan::Up), ExtendedKey(scan::Up), ExtendedKey(scan::Home),
                              ExtendedKey(scan::End)}));
}

TEST_F(KeyDecoderTest, EscWaitsForTheRestOfASequence) {
  // Each case separates what can be decided at once from what needs the pause. With two Esc, the
  // second shows that the first starts no sequence, so one is typed immediately and the other only
  // after the wait. With "\x1b[1;2" and then "Ax", the A ends an unknown sequence, which vanishes,
  // and only x remains.
  const struct {
    const char* name;
    std::vector<std::string> reads;  // bytes arriving apart, the wait not yet over
    std::vector<Key> keys;           // what they make
    std::vector<Key> afterTheWait;   // what the bytes left make once the wait is over
  } cases[] = {
      {"Esc alone, then a key after the pause", {"\x1b"}, {}, {Char(code::Esc)}},
      {"a sequence split across reads", {"\x1b[", "6", "~"}, {ExtendedKey(scan::PgDn)}, {}},
      // Shift-Up, known to no one: nothing of it is typed.
      {"parameters, split before the final byte", {"\x1b[1;2", "Ax"}, {Char('x')}, {}},
      {"the start of a sequence that never ends",
       {"\x1b[1"},
       {},
       {Char(code::Esc), Char('['), Char('1')}},
      {"Esc before a key that is no sequence", {"\x1bx"}, {Char(code::Esc), Char('x')}, {}},
      {"two Esc", {"\x1b\x1b"}, {Char(code::Esc)}, {Char(code::Esc)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh decoder for each case keeps the leftover bytes of one from reaching the next.
    KeyDecoder decoder = DecoderOf("xterm-256color");
    std::vector<Key> keys;
    for (const std::string& read : c.reads)
      for (const Key& key : Keys(decoder, read))
        keys.push_back(key);
    EXPECT_EQ(keys, c.keys);
    // An empty read with the wait over adds no bytes, so whatever comes out was still held back.
    // Cases with an empty list prove that nothing was.
    EXPECT_EQ(Keys(decoder, "", true), c.afterTheWait);
  }
  // After the pause, the next key is decoded as usual.
  KeyDecoder decoder = DecoderOf("xterm-256color");
  EXPECT_EQ(Keys(decoder, "\x1b"), std::vector<Key>{});
  EXPECT_EQ(Keys(decoder, "", true), std::vector<Key>{Char(code::Esc)});
  EXPECT_EQ(Keys(decoder, "\x1bOB"), std::vector<Key>{ExtendedKey(scan::Down)});
}

TEST_F(KeyDecoderTest, APasteHoldingEscapeLikeBytesKeepsItsOrder) {
  KeyDecoder decoder = DecoderOf("xterm-256color");
  // Everything arrives in one read with the wait not over, so each key must be settled by the
  // bytes after it. The Esc before g is typed at once because g can't continue a sequence.
  const std::vector<Key> keys = Keys(decoder,
                                     "ab\x1b[Acd"
                                     "\x1b[1;3D"  // Alt-Left: known to no one, passed over
                                     "e\x1bOQf"   // F2
                                     "\x1b"
                                     "g\r\n\x7f\b\t\x03");
  // Carriage return and line feed each count as Enter, so "\r\n" gives two. Both 7f and \b give
  // Backspace, and 03 gives Break.
  EXPECT_EQ(keys, (std::vector<Key>{Char('a'), Char('b'), ExtendedKey(scan::Up), Char('c'),
                                    Char('d'), Char('e'), ExtendedKey(scan::F1 + 1), Char('f'),
                                    Char(code::Esc), Char('g'), Char(code::Enter),
                                    Char(code::Enter), Char(code::Backspace), Char(code::Backspace),
                                    Char(code::Tab), Char(code::Break)}));
}

TEST_F(KeyDecoderTest, BytesThatAreNoCharacterArePassedOver) {
  // Most cases end in an "a" that must still arrive, proving that the decoder picks up again right
  // after the bad bytes. The literals are split before it because a hex escape takes in every hex
  // digit that follows: "\xffa" would be a single escape. Code 0 needs an explicit length, since
  // the string would otherwise end at the zero.
  const struct {
    const char* name;
    const char* locale;
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"byte ff",
       "C.UTF-8",
       "\xff"
       "a",
       {Char('a')}},
      {"a lone continuation byte",
       "C.UTF-8",
       "\x80"
       "a",
       {Char('a')}},
      {"an overlong slash",
       "C.UTF-8",
       "\xc0\xaf"
       "a",
       {Char('a')}},
      {"a surrogate",
       "C.UTF-8",
       "\xed\xa0\x80"
       "a",
       {Char('a')}},
      {"a lone lead byte",
       "C.UTF-8",
       "\xc3"
       "a",
       {Char('a')}},
      {"a lead byte before Esc", "C.UTF-8", "\xc3\x1bOA", {ExtendedKey(scan::Up)}},
      {"a character without a code",
       "C.UTF-8",
       "\xe2\x82\xac"
       "a",
       {Char('a')}},
      {"code 0", "C.UTF-8", std::string("\0a", 2), {Char('a')}},
      {"e9 in the C locale",
       "C",
       "\xe9"
       "a",
       {Char('a')}},
      {"the glyph of a control code is no control key",
       "C.UTF-8",
       "\xe2\x98\xba"
       "a",
       {Char('a')}},
      {"a character with a code", "C.UTF-8", "\xc3\xa9", {Char(CharOf(130))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the locale set by SetUp, and must come before the decoding that depends on it. The
    // byte e9 in the C locale is the case that needs this.
    UseLocale(c.locale);
    KeyDecoder decoder = DecoderOf("xterm-256color");
    EXPECT_EQ(Keys(decoder, c.bytes, true), c.keys);
  }
}

// A character split across reads waits for its rest however long it takes, and is typed once.
TEST_F(KeyDecoderTest, ACharacterSplitAcrossReadsIsTypedOnce) {
  KeyDecoder decoder = DecoderOf("xterm-256color");
  // The wait is passed as over, yet nothing is typed: it settles a pending Esc, not an unfinished
  // character. The third byte then completes e2 96 92, which is code 177.
  EXPECT_EQ(Keys(decoder, "\xe2\x96", true), std::vector<Key>{});
  EXPECT_EQ(Keys(decoder, "\x92", true), std::vector<Key>{Char(CharOf(177))});  // ▒
}

TEST_F(KeyDecoderTest, AnUnknownSequenceAsksForMoreKeysOnce) {
  KeyDecoder decoder = DecoderOf("xterm-256color");
  int asked = 0;
  // The callback teaches the decoder a sequence it lacked and counts how often it is called.
  decoder.LearnOnDemand([&asked](KeyDecoder& more) {
    ++asked;
    more.Learn("\x1b[1~", ExtendedKey(scan::Home));
  });
  EXPECT_EQ(Keys(decoder, "\x1bOA"), std::vector<Key>{ExtendedKey(scan::Up)});
  // A sequence already known must not trigger the callback.
  EXPECT_EQ(asked, 0);
  // The first sequence is unknown, so the callback runs and the same bytes then decode as Home.
  // The second is still unknown but is dropped without asking again, and the third is known by
  // now: two keys from three sequences, with one call.
  EXPECT_EQ(Keys(decoder, "\x1b[1~\x1b[9~\x1b[1~"),
            (std::vector<Key>{ExtendedKey(scan::Home), ExtendedKey(scan::Home)}));
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace qp
