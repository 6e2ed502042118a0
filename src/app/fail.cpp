/*
 * Writes an error as "command: message" and hands back the given status.
 */
#include "app/run.h"

namespace app {

int Fail(std::ostream& err, std::string_view command, const std::exception& error, int status) {
  err << command << ": " << error.what() << '\n';
  return status;
}

}  // namespace app
