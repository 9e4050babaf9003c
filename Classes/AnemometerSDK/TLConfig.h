#pragma once

#include <string>
#include <string_view>

// The wind-meter kit's configuration document, "anemometer_config.json" on the
// configuration host: its links, calibration values and texts are copied into
// the settings of the application group.
//
// The host is the config value "config_host" (VELMORA_CONFIG_HOST), else the
// server base address.
class TLConfig {
public:
    // Reads the document on a global background queue; when it came back
    // (a 2xx reply), copies it into the settings on the main thread, which
    // the background task waits for. Nothing is stored without a document.
    static void getAnoConfig();

    // Copies the document into the settings and writes them to disk. Each
    // value is stored only when it has its kind: links are http or https
    // addresses, calibration values numbers ("version" a whole one), texts
    // texts and "debug_mode" a flag or number; other values are reported and
    // leave their setting as it was. A key missing from a group that is there
    // removes its setting. A top level or group that is not an object stops
    // the copy there, keeping what was stored before; data that is not JSON
    // stores nothing.
    static void fetchedData(std::string_view data);

    // Where getAnoConfig reads the document.
    static std::string configAddress();
};
