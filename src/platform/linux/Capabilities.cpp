// Capabilities through libcap's cap_get_proc/cap_set_proc (see Capabilities.h).
#include "platform/linux/Capabilities.h"

#include <grp.h>
#include <pwd.h>
#include <sys/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/ProcText.h"

namespace platform::linux {

namespace {

// Each TCaps releases its cap_t through cap_free on every return path.
struct TCapFree {
  void operator()(cap_t caps) const { cap_free(caps); }
};
using TCaps = std::unique_ptr<std::remove_pointer_t<cap_t>, TCapFree>;

using TCapList = std::vector<cap_value_t>;

TCapList TrimCapabilities(TReach reach) {
  // Own needs CAP_SYS_NICE alone; All adds CAP_SYS_PTRACE and CAP_FOWNER; None keeps nothing.
  if (reach == TReach::All) return {CAP_SYS_NICE, CAP_SYS_PTRACE, CAP_FOWNER};
  if (reach == TReach::Own) return {CAP_SYS_NICE};
  return {};
}

bool Has(cap_t caps, cap_value_t cap, cap_flag_t set) {
  cap_flag_value_t value = CAP_CLEAR;
  return cap_get_flag(caps, cap, set, &value) == 0 && value == CAP_SET;
}

// Keeps of the permitted set only the listed capabilities, the effective ones among them effective,
// clearing everything else.
bool KeepOnly(const TCapList& permitted, const TCapList& effective) {
  const TCaps now(cap_get_proc());
  // cap_init starts empty, so anything not set below, inheritable included, is cleared when
  // applied.
  const TCaps wanted(cap_init());
  if (!now || !wanted) return false;
  for (cap_value_t cap : permitted) {
    // The permitted set can only shrink: a capability not held is skipped rather than asked for.
    if (!Has(now.get(), cap, CAP_PERMITTED)) continue;
    cap_set_flag(wanted.get(), CAP_PERMITTED, 1, &cap, CAP_SET);
    if (std::find(effective.begin(), effective.end(), cap) != effective.end())
      cap_set_flag(wanted.get(), CAP_EFFECTIVE, 1, &cap, CAP_SET);
  }
  return cap_set_proc(wanted.get()) == 0;
}

// The reach the permitted set still allows: the capabilities kept by LimitToTrimCapabilities.
TReach PermittedReach() {
  const TCaps now(cap_get_proc());
  if (!now || !Has(now.get(), CAP_SYS_NICE, CAP_PERMITTED)) return TReach::None;
  // CAP_FOWNER is not checked; CAP_SYS_PTRACE alone tells All from Own.
  return Has(now.get(), CAP_SYS_PTRACE, CAP_PERMITTED) ? TReach::All : TReach::Own;
}

}  // namespace

bool DropNonRootCapabilities() {
  const TCaps now(cap_get_proc());
  const TCaps none(cap_init());
  if (!now || !none) return false;
  // getuid() == 0 is tested first; the comparison with the empty set skips cap_set_proc when there
  // is nothing to clear.
  return getuid() == 0 || cap_compare(now.get(), none.get()) == 0 || cap_set_proc(none.get()) == 0;
}

bool NarrowCapabilities(TReach reach, bool changesUser) {
  TCapList keep = TrimCapabilities(reach);
  // The identity pair is also made effective, for the setresuid and setresgid of the user change.
  const TCapList identity = changesUser ? TCapList{CAP_SETUID, CAP_SETGID} : TCapList{};
  keep.insert(keep.end(), identity.begin(), identity.end());
  return KeepOnly(keep, identity);
}

bool BecomeInvokingUser(const char* pkexecUid, bool keepSavedRoot) {
  if (getuid() != 0 || !pkexecUid) return true;
  uint64_t uid = 0;
  // (uid_t)-1 means unchanged to setresuid, so UINT32_MAX is refused along with anything that is
  // not decimal.
  if (!ParseDecimal(pkexecUid, uid) || uid >= UINT32_MAX) return false;
  if (uid == 0) return true;
  passwd entry{};
  passwd* found = nullptr;
  // A passwd record whose strings exceed these 16384 bytes fails the lookup, and so the change.
  std::array<char, 16384> strings{};
  if (getpwuid_r(static_cast<uid_t>(uid), &entry, strings.data(), strings.size(), &found) != 0 || !found) return false;
  const gid_t gid = found->pw_gid;
  // KEEPCAPS keeps the permitted set across leaving uid 0, though the effective set is still
  // emptied; groups and gid change first, while still root.
  return prctl(PR_SET_KEEPCAPS, 1) == 0 && setgroups(0, nullptr) == 0 && setresgid(gid, gid, gid) == 0 &&
         setresuid(found->pw_uid, found->pw_uid, keepSavedRoot ? 0 : found->pw_uid) == 0 &&
         prctl(PR_SET_KEEPCAPS, 0) == 0;
}

// Unlike NarrowCapabilities, keeps neither CAP_SETUID nor CAP_SETGID, and nothing effective.
bool LimitToTrimCapabilities(TReach reach) { return KeepOnly(TrimCapabilities(reach), {}); }

bool RaiseTrimCapabilities() {
  // The reach is read back from the permitted set, so nothing beyond it is asked for; each kept
  // capability becomes effective.
  const TCapList kept = TrimCapabilities(PermittedReach());
  if (!KeepOnly(kept, kept)) return false;
  const TCaps now(cap_get_proc());
  return now && Has(now.get(), CAP_SYS_NICE, CAP_EFFECTIVE);
}

}  // namespace platform::linux
