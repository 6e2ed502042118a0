/*
 * Runs a command's work and turns an exception into one error line and an exit status: 2 for a bad
 * command line, adapter or script, 1 for other standard exceptions.
 */
#include <stdexcept>

#include "app/options.h"
#include "app/run.h"
#include "host/headless/script.h"

namespace app {
namespace {

int Fail(std::ostream& err, std::string_view command, const std::exception& error, int status) {
  err << command << ": " << error.what() << '\n';
  return status;
}

}  // namespace

int Guarded(std::ostream& err, std::string_view command, const std::function<int()>& work) {
  try {
    return work();
  } catch (const UsageError& e) {
    return Fail(err, command, e, 2);
  } catch (const std::invalid_argument& e) {  // an unknown adapter
    return Fail(err, command, e, 2);
  } catch (const host::ScriptError& e) {
    return Fail(err, command, e, 2);
  } catch (const std::exception& e) {
    // Must stay last: as the base class it would catch the others first.
    return Fail(err, command, e, 1);
  }
}

}  // namespace app
