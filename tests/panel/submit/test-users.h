// Running part of a test as another local user: the test picks existing
// non-root users of the password database by name.
#ifndef TELV_TESTS_PANEL_SUBMIT_TEST_USERS_H
#define TELV_TESTS_PANEL_SUBMIT_TEST_USERS_H

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace telv::test {

struct User {
  uid_t uid;
  gid_t gid;
  std::string name;
};

// False when there is no such user, or it is root.
inline bool find_user(const char *name, User *u) {
  const passwd *pw = getpwnam(name);
  if (!pw || pw->pw_uid == 0) return false;
  *u = {pw->pw_uid, pw->pw_gid, pw->pw_name};
  return true;
}

// Runs `body` in a child process as `u` (no supplementary groups, no way
// back to root); the result is the child's exit status, -1 when it did not
// exit normally, 100 when the user could not be taken on.
inline int as_user(const User &u, const std::function<int()> &body) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(u.gid, u.gid, u.gid) != 0 ||
        setresuid(u.uid, u.uid, u.uid) != 0)
      _exit(100);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace telv::test

#endif
