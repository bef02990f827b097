#pragma once

// A held key makes the X server repeat it as release/press pairs that share one timestamp. A hot key acts
// once per press, so a press that follows the release of the same key at the same instant is a repeat.

#include <xcb/xcb.h>

#include <optional>

namespace quillmar {

class X11KeyRepeat {
public:
    void released(xcb_keycode_t key, xcb_timestamp_t time) { lastRelease_ = Release{key, time}; }

    bool isRepeat(xcb_keycode_t key, xcb_timestamp_t time) const {
        return lastRelease_ && lastRelease_->key == key && lastRelease_->time == time;
    }

private:
    struct Release {
        xcb_keycode_t key;
        xcb_timestamp_t time;
    };
    std::optional<Release> lastRelease_;
};

} // namespace quillmar
