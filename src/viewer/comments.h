// Comment extensions: collected into lines while the file is read, shown
// after the picture.
#pragma once
#include <list>
#include <string>

namespace viewer {

constexpr size_t CommentLineLimit = 80;
constexpr size_t PendingLineLimit = 255;

struct CommentLine {
  std::string Text;  // at most CommentLineLimit characters
};
// The lines of the running view, in file order; emptied at the start and end
// of every view.
extern std::list<CommentLine> CommentLines;

// Reads the sub-blocks of one comment extension (after its label) and appends
// its complete lines.
void ReadComment();
// Shows CommentLines on a cleared screen and waits for Enter or Esc.
void ShowComments();

}  // namespace viewer
