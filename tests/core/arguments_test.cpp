// The command line: the editor runs only without arguments; the two questions are answered on
// standard output, everything else is a misuse answered with the usage on standard error.
#include "core/arguments.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace qp {
namespace {

TEST(Arguments, NoArgumentsRunTheEditor) {
  const Answer answer = AnswerArguments({});
  EXPECT_TRUE(answer.runEditor);
  EXPECT_EQ(answer.text, "");
}

TEST(Arguments, HelpAndVersionAreAnsweredOnStandardOutput) {
  const std::vector<std::string_view> help = {"--help"};
  const Answer usage = AnswerArguments(help);
  EXPECT_FALSE(usage.runEditor);
  EXPECT_FALSE(usage.toStandardError);
  EXPECT_EQ(usage.status, 0);
  EXPECT_TRUE(usage.text.starts_with("Usage: qp\n       qp --help | --version\n")) << usage.text;

  const std::vector<std::string_view> version = {"--version"};
  const Answer named = AnswerArguments(version);
  EXPECT_FALSE(named.runEditor);
  EXPECT_FALSE(named.toStandardError);
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.text, "qp " + std::string(ProgramVersion) + "\n");
}

TEST(Arguments, AnythingElseIsAMisuse) {
  const std::vector<std::vector<std::string_view>> misuses = {
      {"notes.txt"},           {"-h"},           {"--HELP"}, {"--version=1"}, {""}, {"--help", "x"},
      {"--version", "--help"}, {"--", "--help"},
  };
  const std::string usage = AnswerArguments(std::vector<std::string_view>{"--help"}).text;
  for (const auto& arguments : misuses) {
    const Answer answer = AnswerArguments(arguments);
    SCOPED_TRACE(std::string(arguments[0]));
    EXPECT_FALSE(answer.runEditor);
    EXPECT_TRUE(answer.toStandardError);
    EXPECT_EQ(answer.status, 2);
    EXPECT_EQ(answer.text, usage);
  }
}

}  // namespace
}  // namespace qp
