#pragma once

#include <cstdint>
#include <string>

// One camera of the list: where it is and how to log in. The main window
// fills 64 of them at each run start; the run and the camera objects only
// read them.
struct CameraEntry
{
    std::string host;      // 1 to 63 bytes
    uint16_t port = 0;     // 80, or 1024 to 65535
    std::string account;   // 1 to 8 bytes
    std::string password;  // 1 to 8 bytes; never shown, logged or printed
};

inline constexpr int kMaxCameras = 64;
