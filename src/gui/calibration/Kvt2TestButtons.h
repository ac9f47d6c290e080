#pragma once
// The buttons of a KVT2/FOJ2 calibration window that start something on the
// counter. They follow the counter's state by the rule the remote-control
// window uses for the same counter: User Start, Spot and Line as its test
// start, Flush as its service controls, Diag Start with the start once the
// counter is ready; a state the rule does not name leaves them as they are.

#include "remote/Kvt2Remote.h"

#include <QPushButton>

namespace corvane::gui {

struct Kvt2TestButtons {
    QPushButton* userStart;
    QPushButton* diagStart;
    QPushButton* flush;
    QPushButton* spot;
    QPushButton* line;

    // Without a connection every one is off.
    void follow(bool connected, unsigned state) const {
        if (!connected) {
            for (QPushButton* b : {userStart, diagStart, flush, spot, line})
                b->setEnabled(false);
            return;
        }
        const RemoteFamily::Enabling allowed = Kvt2Remote::enabling(state);
        if (allowed.start) {
            for (QPushButton* b : {userStart, spot, line})
                b->setEnabled(*allowed.start);
            if (*allowed.start)
                diagStart->setEnabled(true);
        }
        if (allowed.service)
            flush->setEnabled(*allowed.service);
    }
};

} // namespace corvane::gui
