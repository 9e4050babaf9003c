#pragma once

#include <memory>
#include <string>
#include <string_view>

class KRSpot;

// A save that the rider sent (a spot, a map, a forecast, a report, feedback)
// from the moment it leaves until its answer, success or failure, is back.
// While it is on its way the same save is not sent again: the progress
// overlay lets touches through, so a quick double tap on a save button would
// otherwise reach the server twice, and the server may keep both. Saves are
// told apart by a key naming what is saved ("spot 1034", "forecast 812"),
// the same from every screen that saves that thing, so that a second screen
// cannot send it again either.
//
// The save is on its way until end() or until the last copy of its handle
// goes: a reply that holds the handle ends the save whether it runs, fails
// or is dropped unrun. Thread-safe.
class SaveInFlight {
public:
    // The handle of a new save under `key`; none (and a line in the log)
    // while that save is already on its way.
    [[nodiscard]] static std::shared_ptr<SaveInFlight> begin(std::string key);
    static bool isOnItsWay(std::string_view key);

    // A station by its id; a point of the map, which has none, by its place.
    static std::string spotKey(const KRSpot& spot);

    ~SaveInFlight();
    SaveInFlight(const SaveInFlight&) = delete;
    SaveInFlight& operator=(const SaveInFlight&) = delete;

    // The answer is in: the same save may be sent again. Once only; later
    // calls do nothing.
    void end();

private:
    // Only begin() makes one: a handle that had not taken its key would,
    // on going, free the key of another save still on its way.
    explicit SaveInFlight(std::string key);

    std::string key_;
    bool ended_ = false;
};
