#pragma once
// The roster shared between the two overlay commands and the overlay thread.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/result.hpp"
#include "host/host.hpp"

namespace morvast_app::overlay {

struct Overlay {
  // Guards players, channel and shown; held only for short steps that never wait on a page or
  // on the window system.
  std::mutex lock;
  // The roster as the main page last sent it: at most 10 opaque entries, forwarded untouched.
  Json players = Json::array();
  // The channel the overlay page bound last; replaced on a new bind, never cleared.
  host::PageChannelPtr channel;
  // True while the overlay window is on screen showing this roster.
  bool shown = false;
  // Set once the host is going: the overlay thread ends at its next step.
  bool stopping = false;
  // Raised when the roster turns from empty to non-empty or back, and when stopping is set.
  std::condition_variable wake;
  // The overlay thread once started. It uses the host's app, so stop_following joins it before
  // the app goes (and so before this state goes).
  std::thread follower;
};

inline constexpr std::size_t kMaxPlayers = 10;

// Sends the whole roster as one JSON array over the bound channel; the caller holds the lock.
// A failed send is ignored: the next push tries the channel again.
void push_roster_locked(const Overlay& overlay);

}  // namespace morvast_app::overlay
