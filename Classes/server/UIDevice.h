#pragma once

// Additions to the device: the main screen's scale.
class UIDevice {
public:
    static double mainScreenScale();
    static bool screenIs2xResolution();
};
