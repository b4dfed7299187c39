// Rows the editor shows again and again, as a test expects to see them (UTF-8, trailing
// blanks removed).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace qp::test {

using Rows = std::vector<std::string>;

inline const std::string Prefix = "      ▌█ ";

// The end of the program's first question: once shown, the program is ready for keys.
inline const std::string FirstQuestion = "create a NEW file :";

inline std::string Rule() {
  std::string rule;
  for (int i = 0; i < 79; ++i)
    rule += "═";
  return rule;
}

inline Rows HelpBox() {
  return {Rule(), "    Commands:       A=Add         F=Find      K=Memory      P=Print",
          "        R=Replace   S=Save        X=eXit      &=Merge       ?=Help",
          "        Cn=Copy n   Dn=Delete n   En=Edit n   In=Insert n   Ln=List n", Rule()};
}

// A line of the text as ShowCurrentLine shows it: "[ 12] ▌" and its text.
inline std::string LineRow(int number, const std::string& text) {
  const std::string digits = std::to_string(number);
  std::string row(1, '[');
  row.append(3 - std::min<std::size_t>(3, digits.size()), ' ');
  row += digits;
  row += "] ▌";
  row += text;
  return row;
}

// Line `number` of HoldNumbered, as shown.
inline std::string NumberedRow(int number) {
  return LineRow(number, "line " + std::to_string(number));
}

inline std::string StatusLine(int lines, int current) {
  std::string row = "Lines are numbered 1 to " + std::to_string(lines) + " ";
  row.resize(42 - 9, ' ');
  return Prefix + row + "Current line # " + std::to_string(current);
}

inline std::string CommandPrompt(const std::string& typed = "") {
  std::string row = Prefix + "(A,F,K,P,R,S,X,&,? or Cn,Dn,En,In,Ln)  Command :";
  return typed.empty() ? row : row + " " + typed;
}

// Rows after HelpBox: the status line and the prompt.
inline Rows StatusAndPrompt(int lines, int current, const std::string& typed = "") {
  return {StatusLine(lines, current), CommandPrompt(typed)};
}

inline Rows Join(std::initializer_list<Rows> parts) {
  Rows rows;
  for (const Rows& part : parts)
    rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

}  // namespace qp::test
