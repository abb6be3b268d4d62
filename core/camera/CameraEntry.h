#pragma once

#include <cstdint>
#include <string>

// One camera of the list: where it is and how to log in. The main window
// fills 64 of them at each run start; the run and the camera objects only
// read them.
struct CameraEntry
{
    std::string m_strHost;      // 1 to 63 bytes
    uint16_t m_nPort = 0;       // 80, or 1024 to 65535
    std::string m_strAccount;   // 1 to 8 bytes
    std::string m_strPassword;  // 1 to 8 bytes; never shown, logged or printed
};

inline constexpr int kMaxCameras = 64;
