// The environment variable in which the CUPS filter names the user the print
// system authenticated for the job. It travels from the filter through
// Ghostscript and the driver to the job module outside the attribute string,
// which the document itself can change (setpagedevice /JobInfo), and the
// module believes it only when its caller is the print system's filter user.
#ifndef TELV_COMMON_AUTH_USER_H
#define TELV_COMMON_AUTH_USER_H

namespace telv {

constexpr const char *kAuthUserVariable = "TELV_AUTH_USER";

}  // namespace telv

#endif
