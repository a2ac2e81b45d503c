// A temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <string>

namespace telv::panel::test {

class TempDir {
 public:
  TempDir() {
    char *dir = g_dir_make_tmp("panel-test-XXXXXX", nullptr);
    path_ = dir != nullptr ? dir : "";
    g_free(dir);
  }
  ~TempDir() { Remove(path_); }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }

  // Writes `text` to `name` inside the folder (sub-folders are created) and
  // returns the file's path.
  std::string Write(const std::string &name, const std::string &text) const {
    std::string file = path_ + "/" + name;
    char *dir = g_path_get_dirname(file.c_str());
    g_mkdir_with_parents(dir, 0700);
    g_free(dir);
    g_file_set_contents(file.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr);
    return file;
  }

 private:
  static void Remove(const std::string &path) {
    if (path.empty()) return;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) &&
        !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
      if (GDir *dir = g_dir_open(path.c_str(), 0, nullptr)) {
        while (const char *name = g_dir_read_name(dir)) Remove(path + "/" + name);
        g_dir_close(dir);
      }
      g_rmdir(path.c_str());
    } else {
      g_unlink(path.c_str());
    }
  }

  std::string path_;
};

}  // namespace telv::panel::test
