#pragma once

#include <QTimer>

#include "platform/Microphone.h"
#include "support/Media.h"

/// Gives every microphone that is opened a tone of 400 Hz.
class ToneMicrophones {
public:
    ToneMicrophones() {
        Microphone::SetProvider(
            {[] { return true; },
             [this](Microphone::Listener listener) { return std::make_unique<Capture>(std::move(listener), iOpen); }});
    }
    ~ToneMicrophones() { Microphone::SetProvider({}); }

    int iOpen = 0;

private:
    struct Capture : Microphone {
        Capture(Listener listener, int& iOpen) : iCount(++iOpen) {
            timer.callOnTimeout([listener] { listener.OnData(MakeTone(400, kSampleRate, 0.05)); });
            timer.start(50);
        }
        ~Capture() override { --iCount; }

        int& iCount;
        QTimer timer;
    };
};
