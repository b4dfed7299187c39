/*
 * Checks the exact bytes a PrinterOutput collects, and the column it counts, as text, control
 * codes and tabs are printed to it, including the line ends it adds by itself.
 */
#include "services/printer_channel.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/printing.hpp"

namespace qp {
namespace {

const std::string LineEnd = "\r\n";

std::string Digits(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i)
    text += static_cast<char>('0' + i % 10);
  return text;
}

TEST(PrinterOutput, LongTextAfterTheIndexPrefixStartsOnTheNextLineAndBreaksAt80) {
  PrinterOutput printer;
  PrintFormatted(printer, "<###>  ", {3.0});
  PrintText(printer, Digits(100), PrintEnding::EndLine);
  EXPECT_EQ(printer.Bytes(), "<  3>  " + LineEnd + Digits(100).substr(0, 80) + LineEnd +
                                 Digits(100).substr(80) + LineEnd);
  EXPECT_EQ(printer.ColumnIndex(), 0);
}

TEST(PrinterOutput, ControlCodesAreSentButTakeNoColumn) {
  PrinterOutput printer;
  PrintText(printer,
            "\x1b"
            "E\t");
  EXPECT_EQ(printer.ColumnIndex(), 1);
  // The E already took one column, so 79 digits fill the line to 80 and its end follows at once.
  PrintText(printer, Digits(79));
  EXPECT_EQ(printer.Bytes(),
            "\x1b"
            "E\t" +
                Digits(79) + LineEnd);
}

TEST(PrinterOutput, TabToCountsThePrinterColumns) {
  PrinterOutput printer;
  PrintText(printer, "ab");
  TabTo(printer, 6);
  EXPECT_EQ(printer.Bytes(), "ab   ");
  // Column 3 is already passed, so a new line begins and two blanks lead up to it.
  TabTo(printer, 3);
  EXPECT_EQ(printer.Bytes(), "ab   " + LineEnd + "  ");
}

}  // namespace
}  // namespace qp
