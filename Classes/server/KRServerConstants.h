#pragma once

// Fixed values of the server protocol that several request families share.
// Addresses and keys are configuration (fnd::AppConfig), never constants here.
namespace KRServerConstants {
inline constexpr const char* protocolVersion = "1.3";
inline constexpr const char* restRoot = "krengine/rest/";
inline constexpr const char* settingsSuiteName = "group.com.velmora";
} // namespace KRServerConstants
