// How a statistics wrapper names the channels it measures: all of a
// one-channel image, or one channel of interest (coi 1..3) of a 3-channel
// image. A coi of 0 is then a bad coi like any other outside 1..3.
#ifndef DERIVI6_STATISTICS_CHANNELS_H_
#define DERIVI6_STATISTICS_CHANNELS_H_

#include "core/check.h"

namespace derivi6 {

struct Channels {
  bool interest;
  int coi;

  int count() const { return interest ? 3 : 1; }
  // The measured element of a pixel for the kernels: -1 for all of a
  // one-channel pixel.
  int element() const { return interest ? coi - 1 : -1; }
};

constexpr Channels kOneChannel{false, kNoCoi};
constexpr Channels channelOfInterest(int coi) { return {true, coi}; }

// -52 for a channel-of-interest call whose coi is outside 1..3.
inline RuxStatus checkChannels(Channels ch) {
  if (!ch.interest) return ruxStatusOk;
  return ch.coi == kNoCoi ? ruxStatusBadCoi : checkCoi(ch.coi);
}

}  // namespace derivi6

#endif  // DERIVI6_STATISTICS_CHANNELS_H_
