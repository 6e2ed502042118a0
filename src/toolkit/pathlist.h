// The directory-tree pick list: every directory of one drive, indented under
// its parent, in a popup window from which the user picks one.
#pragma once
#include <string>
#include <vector>

#include "toolkit/picklist.h"

namespace toolkit {

class DirectoryTree : public PickList {
 public:
  explicit DirectoryTree(const CommandProcessor& commands = DefaultPickKeys());

  // Builds the tree of the drive (each folder once, however many links lead
  // to it), highlights and marks its current directory and lets the user
  // move through it. Select gives the full path of the highlighted directory
  // ("C:\" for the root); any other way out, a drive that cannot be read
  // ("Invalid drive", or "Drive not ready" when its folder was removed), and
  // a build stopped gives "". While the tree is built, Esc, Ctrl-C or
  // Ctrl-Break stops it, and every other key typed is dropped: the tree
  // reads only keys typed after it shows.
  std::string PickDestination(char drive);
  // The last build was stopped by Esc or a break: no tree was shown.
  bool BuildStopped() const { return stopped_; }

  // The full path of entry n.
  const std::string& Path(uint16_t n) const { return paths_[n - 1]; }

 private:
  bool BuildTree(char drive);

  std::vector<std::string> paths_;
  bool stopped_ = false;
};

}  // namespace toolkit
