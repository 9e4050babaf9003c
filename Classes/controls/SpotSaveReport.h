#pragma once

// What the rider is told of a spot sent to the active profile: the same
// words from the map's callout ("Save Spot") and the station page's star.
// Main thread.
class SpotSaveReport {
public:
    static void show(bool saved);
};
