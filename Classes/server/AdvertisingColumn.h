#pragma once

namespace ui {
class View;
}

// Held sideways, a tablet shows its advertising as a column at the right
// edge of the screen, 160 points wide; every screen the column lies over
// leaves it that width. A member without advertising ("hasAds" "false", or
// any text but "true") has no column.
//
// Main thread only.
class AdvertisingColumn {
public:
    static constexpr double kWidth = 160;
    // Posted when the column went other than by a turn (a sign-in to an
    // account without advertising): screens fitted beside it fit again.
    static constexpr const char* kChangedNotification = "AdvertisingColumnChanged";

    // Whether the member sees advertising: the setting "hasAds" is absent
    // or the text "true".
    static bool advertisingShown();
    // Whether the column shows now: a tablet held sideways, for a member
    // who sees advertising.
    static bool shows();
    // What a screen's content `fullWidth` wide keeps beside the column:
    // `fullWidth` less the column's width while it shows.
    static double widthBeside(double fullWidth);
    // What a screen's content keeps beside the column when it spans
    // `holder` (its container's view, or the screen's own view for a part
    // of it): the holder's width, or the screen's without one, less the
    // column's width while it shows.
    static double widthBesideIn(const ui::View* holder);
    // Gives `content` (a screen's table or text) the width it keeps beside
    // the column within `holder` and the height down to the holder's bottom
    // (the screen's, without a holder), where it stands.
    static void fitBeside(ui::View& content, const ui::View* holder);
};
