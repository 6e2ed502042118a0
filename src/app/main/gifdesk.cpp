/*
 * Hands over the arguments without the program name, and whether standard output is a terminal.
 */
#include <unistd.h>

#include <iostream>
#include <vector>

#include "app/run.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return app::RunGifdesk(args, std::cout, std::cerr, isatty(STDOUT_FILENO));
}
