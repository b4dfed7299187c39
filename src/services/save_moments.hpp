// The moments of a save at which a test may look at the files, or stop the program to see what a
// crash there leaves (FileSystem::WatchSaves). Each comes right after the step it names.
#pragma once

#include <functional>

namespace qp {

enum class SaveMoment {
  ImageCopied,          // a save into an image has made its copy of the image
  FileInImage,          // and written the file into that copy
  NewFileSynced,        // the new file, or the image's copy, is complete on disk
  RecoveryFileKept,     // in place: it is the target's recovery file, on disk under that name
  TargetPartlyWritten,  // in place: the first piece of the text is in the target
  TargetSynced,         // in place: the target holds the whole text on disk; the recovery file too
  Replaced,             // it has taken the old one's place, or its text is in it alone
};

// Told of each moment of a save; none: no one is.
using SaveWatcher = std::function<void(SaveMoment)>;

}  // namespace qp
