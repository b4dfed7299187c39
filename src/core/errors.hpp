// The places where a failing operation is called, and how a failure learns its place.
//
//   ErrorLocation   one number for each calling place; printed by the general report
//   At              runs an operation, marking any failure with the place of the call
//   InLoadDialogue  whether a place belongs to the load dialogue (else to saving)
#pragma once

#include <utility>

#include "base/failure.hpp"

namespace qp {

enum class ErrorLocation : int {
  CommandNumber = 1070,   // the number typed after a command letter
  LoadDirectory = 1510,   // the directory listing of the load dialogue
  LoadOpen = 1520,        // opening the file to load or merge
  LoadAtEnd = 1530,       // asking for the end of that file
  LoadRead = 1540,        // reading one of its lines
  LoadCloseAtEnd = 1550,  // closing it at its end
  LoadCloseFull = 1560,   // closing it when the text is full
  CopyAnswer = 2210,      // the line number answered to the copy prompt
  EditJoin = 3210,        // adding to the new text of the line being edited
  ReplaceJoin = 4310,     // rebuilding a line in the string replacement
  SaveCheck = 5105,       // looking at the file a save would replace
  SaveOpen = 5110,        // creating the file to save
  SaveWrite = 5120,       // writing one of its lines
  SaveClose = 5130,       // finishing it
  PrintListing = 5220,    // handing the listing to the printer
};

inline bool InLoadDialogue(ErrorLocation location) {
  return location == ErrorLocation::LoadDirectory || location == ErrorLocation::LoadOpen;
}

template <class Operation>
decltype(auto) At(ErrorLocation place, Operation&& operation) {
  try {
    return std::forward<Operation>(operation)();
  } catch (Failure& failure) {
    if (failure.location == ErrorLocation{}) failure.location = place;
    throw;
  }
}

}  // namespace qp
