// The opening connection log: 13 steps that pretend to connect to a relayed probe feed. Each
// step's line grows dots while it runs and gets " OK" when it completes at a random moment; the
// 3-D scene is held back until the last one has completed.
#pragma once

constexpr int kConnectionStepCount = 13;
// The value of IPResFailures that starts the sequence at its end (scene at once, no log).
constexpr int kSkipConnectionValue = 947;
// Dots stop growing at this length, so a line with " OK" never exceeds 903 bytes.
constexpr int kConnectionDotLimit = 900;

struct ConnectionStep {
    char text[1000]; // grows in place while the sequence runs
    double meanSeconds;
};

extern ConnectionStep connectionSteps[kConnectionStepCount];
extern int currentConnectionStep; // the step in progress; kConnectionStepCount once finished
extern int feedNumber;            // 0..199, never 51..59
extern int channelNumber;         // 0..49

// Once, at scene start-up: chooses feed, channel and coordinates (fixed number of draws) and
// fills the step texts.
void setUpConnection();
// Once per frame, last in the update: dots and completion of the current step.
void stepConnection();
// The log, from the top left; nothing once the sequence has finished.
void drawConnection();

inline bool connectionFinished() {
    return currentConnectionStep >= kConnectionStepCount;
}
