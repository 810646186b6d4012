// The text over the scene that makes it look like a live feed: the feed label (feed, channel and a
// running time stamp) in one bottom corner, the channel label in the other, the frame rate at the
// top right, the hardware notes of the first starts, and the log lines of the connection sequence.
// Drawn in the overlay pass, never in preview; everything is recomputed every frame.
#pragma once

#include <cstddef>
#include <cstdint>

extern double logLineY; // where the next log line goes

void drawFrameRate();
void drawHardwareNotes();
void drawChannelLabel();
void drawFeedLabel();

// One log line at the left margin, then the next line lower. A line wider than the window is
// broken into rows; rows scrolled off by scrollLog are skipped.
void logLine(const char* text);
void resetLogLines();
int logRowCount(const char* text);
// Rows of the log that stand above the hardware notes.
int logRowsThatFit();
// Before the lines of a log of `totalRows` rows: its oldest rows are left out where the whole log
// would reach down to the hardware notes.
void scrollLog(int totalRows);

// The time stamp's whole seconds: since 2002-12-24 00:00:00 UTC, held back one day per feed
// number. In 64 bits, so that it keeps counting past 2038.
int64_t feedTimestampSeconds(int64_t wallClockSeconds, int feed);
// "FEED f / CHANNEL c / TIMESTAMP s.ss"; the fraction comes from the millisecond count, which
// is not in step with the calendar's seconds.
void formatFeedLabel(char* text, size_t size, int feed, int channel, int64_t wallClockSeconds,
                     uint32_t milliseconds);
// Minute of the hour of the local time of day now.
int localMinuteNow();
