/*
 * Asks GIO whether a host file can be trashed and moves it there, with owning pointers releasing
 * the GIO objects on every return.
 */
#include "machine/dos/trash.h"

#include <gio/gio.h>

#include <memory>

namespace dos {
namespace {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using FileRef = std::unique_ptr<GFile, Unref>;
using InfoRef = std::unique_ptr<GFileInfo, Unref>;

}  // namespace

bool TrashUsable(const std::string& path) {
  const FileRef file(g_file_new_for_path(path.c_str()));
  // A failed query gives null, which the return below turns into false.
  const InfoRef info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
                                       G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
  return info && g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH);
}

bool MoveToTrash(const std::string& path) {
  const FileRef file(g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
  const bool trashed = g_file_trash(file.get(), nullptr, &error);
  // Frees the error if one was set; callers learn only that the move failed.
  g_clear_error(&error);
  return trashed;
}

}  // namespace dos
