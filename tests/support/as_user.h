#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace kanadex::test {

// The unprivileged user and the groups that tests run as, in a child process.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr gid_t kUsers = 100;

// Whether the tests may give files away and run as another user: only root may.
bool IsRoot();

// Runs work in a forked child as uid with the primary group gid and the other groups, and
// returns the text work returned or the message of what it threw. A child's own assertions would
// be lost with it, so work reports through its result.
std::string RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                      const std::function<std::string()>& work);

}  // namespace kanadex::test
