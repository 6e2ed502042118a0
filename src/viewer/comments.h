// Comment extensions: collected into lines while the file is read, shown
// after the picture.
#pragma once
#include <list>
#include <string>

namespace viewer {

constexpr size_t CommentLineLimit = 80;
constexpr size_t PendingLineLimit = 255;
// The most lines a view keeps, far more than any real file's comments hold:
// lines past it are lost as a line is when no memory is left for its node,
// so that a huge comment costs reading time only.
constexpr size_t CommentLineBudget = 4096;

struct CommentLine {
  std::string Text;  // at most CommentLineLimit characters
};
// The lines of the running view, in file order; emptied at the start and end
// of every view.
extern std::list<CommentLine> CommentLines;

// Reads the sub-blocks of one comment extension (after its label) and appends
// its lines.
void ReadComment();
// Shows CommentLines on a cleared screen in white on black and waits for
// Enter, Esc, a break or a mouse button; the screen keeps those colours
// until the view ends (the next picture loads its own palette).
void ShowComments();

}  // namespace viewer
