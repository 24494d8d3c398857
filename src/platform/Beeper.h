#pragma once

namespace kavindo {

// The workstation's speaker: a tone of the given frequency and length.
// Silent where the machine has no audio device.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep(int frequencyHz, int durationMs) = 0;
};

} // namespace kavindo
